// The hint of a spell that waits for a second tap, on the default scene: the turret's spots and the resting
// bombs each say so, with the pointer on what to tap, while they wait and for the first three times only.
#include "game/defenders/turret.h"
#include "game/powers/bomber.h"
#include "game/powers/second_tap_hint.h"
#include "game/powers/spell_effects.h"
#include "game/powers/spells.h"
#include "game/screens_fixture.h"
#include "platform/camera/camera.h"

namespace screens_test {

namespace {
const std::string kHint = kGame + "/TapHint";
}  // namespace

class SecondTapTest : public ScreensTest {
public:
    void SetUp() override {
        ScreensTest::SetUp();
        store.setInt(keys::kTutorialUI, 1);
        store.setInt(keys::kFirstStart, 1);
    }
    SpellsWrapper& spells() { return *w->FindObjectOfType<SpellsWrapper>(true); }
    SecondTapHint& hint() { return *w->FindObjectOfType<SecondTapHint>(true); }
    ZenitkaBuild* freeSpot() {
        for (ZenitkaBuild* spot : w->FindObjectsOfType<ZenitkaBuild>())
            if (!spot->isActive) return spot;
        return nullptr;
    }
};

TEST_F(SecondTapTest, TheTurretsSpotsSayTapASpotWhileTheyWaitTheFirstThreeTimes) {
    launch();
    startRun();
    frames(1);
    EXPECT_FALSE(shown(kHint + "/Plate"));
    for (int cast = 1; cast <= 4; ++cast) {
        SCOPED_TRACE(cast);
        spells().AdsSpells(SpellsWrapper::kTurret, 0, true);
        frames(1);
        ASSERT_TRUE(spells().isActiveTurell);
        EXPECT_EQ(shown(kHint + "/Plate"), cast <= 3);
        EXPECT_EQ(shown(kHint + "/Pointer"), cast <= 3);
        if (cast <= 3) {
            EXPECT_EQ(text(kHint + "/Plate/Text").text, "Tap a glowing spot to raise the turret");
            // The pointer's tip stands on the spot as the camera shows it.
            ZenitkaBuild* spot = freeSpot();
            ASSERT_NE(spot, nullptr);
            const glm::vec2 screen = run->ui.screenSize();
            const glm::vec2 at =
                Camera::main()->WorldToScreenPoint(spot->transform().position(), screen).position;
            const glm::vec4 r = *run->ui.screenRectOf(*object(kHint + "/Pointer"));
            EXPECT_NEAR(r.x + 0.3f * r.z, at.x, 1.0f);
            EXPECT_NEAR(r.y + 0.05f * r.w, at.y, 1.0f);
        }
        ASSERT_NE(freeSpot(), nullptr);
        freeSpot()->OnTap();
        frames(1);
        EXPECT_FALSE(shown(kHint + "/Plate")) << "the tap on a spot answers the hint";
        // The gun stands a minute; let it go before the next cast.
        seconds(ZenitkaCombat::kLifeTime + 1.0);
    }
    EXPECT_EQ(store.getInt("secondTapHints0"), 3);
}

TEST_F(SecondTapTest, BombsRestingOnTheGroundSayTapABomb) {
    launch();
    startRun();
    spells().AdsSpells(SpellsWrapper::kBomber, 0, true);
    frames(30);  // released, still falling
    EXPECT_FALSE(shown(kHint + "/Plate"));
    seconds(4.0);
    ASSERT_GT(w->FindObjectsOfType<BombFall>().size(), 0u);
    EXPECT_TRUE(shown(kHint + "/Plate"));
    EXPECT_EQ(text(kHint + "/Plate/Text").text, "Tap a bomb to blow it up");
    seconds(BombWrapper::kDefaultFuse);  // the fuses have burnt down
    EXPECT_TRUE(w->FindObjectsOfType<BombFall>().empty());
    EXPECT_FALSE(shown(kHint + "/Plate"));
}

}  // namespace screens_test
