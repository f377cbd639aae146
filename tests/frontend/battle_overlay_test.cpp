// The fight as the window shows it over the default scene's battle: a health bar over a hurt enemy that
// turns from green to red, damage numbers (a critical one marked), a coin for a paid kill only, frosted
// enemies while the slow runs, the base's shake and flash after a hit, and none of it costing a draw call.
// The window reads all of it from the battle view: what the fight's classes show of themselves there, and a
// new kind of body that gets its bar and frost from its row alone.
#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend.h"
#include "frontend/frontend_fixture.h"
#include "frontend/windowed_run.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/spawn.h"
#include "game/screens/game_ui.h"
#include "game/screens_fixture.h"
#include "game/shared/battle_feed.h"
#include "game/shared/battle_view.h"
#include "game/state/saved_keys.h"
#include "platform/camera/camera.h"
#include "platform/look/look.h"
#include "platform/physics/volume.h"

namespace {

using namespace lh;
using test::Rgba;

// A kind of body the window has never heard of: it only writes its row.
class Golem : public Component, public InBattleView {
    LH_COMPONENT(Golem)
public:
    int health = 100;
    bool frostable = true;
    void showIn(BattleView& view) const override {
        view.addBody(gameObject(), health, 100, false, frostable, true);
    }
};

const ViewBody* rowOf(const BattleView& view, const GameObject& o) {
    for (const ViewBody& b : view.bodies)
        if (b.id == o.id()) return &b;
    return nullptr;
}

class BattleOverlayTest : public test::WindowedRun {
protected:
    void SetUp() override {
        openAndLaunch();
        if (HasFatalFailure()) return;
        w->setService<BattleFeed>(&feed);  // as the window's hooks install it
        startRun();
    }

    // The first live enemy, after waiting for the spawner to send one.
    Enemy& firstEnemy() {
        for (int i = 0; i < 600; ++i) {
            for (Enemy* e : w->FindObjectsOfType<Enemy>())
                if (!e->isdead && e->fullHealth > 0) return *e;
            frames(1);
        }
        ADD_FAILURE() << "no enemy came";
        return *w->FindObjectOfType<Enemy>();
    }

    void draw() {
        fe->render(*w);
        ASSERT_TRUE(fe->readPixels(pixels, size));
    }
    Rgba pixel(glm::vec2 p) const {
        int x = std::clamp(static_cast<int>(p.x), 0, size.x - 1),
            y = std::clamp(static_cast<int>(p.y), 0, size.y - 1);
        const uint8_t* q =
            &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4];
        return Rgba{q[0], q[1], q[2], q[3]};
    }
    glm::vec4 barOf(Enemy& e) {
        glm::vec4 r = BattleOverlay::BarRect(e.gameObject(), false, glm::vec2(size), fe->dp());
        EXPECT_GT(r.z, 10.0f);
        EXPECT_GT(r.w, 2.0f);
        return r;
    }
    // Mean colour of a row of pixels across the bar's middle, between two fractions of its width.
    Rgba barFill(const glm::vec4& bar, float from, float to) {
        Rgba sum;
        int n = 0;
        for (float x = bar.x + bar.z * from; x < bar.x + bar.z * to; x += 1.0f, ++n) {
            Rgba p = pixel({x, bar.y + bar.w * 0.5f});
            sum.r += p.r, sum.g += p.g, sum.b += p.b;
        }
        return n ? Rgba{sum.r / n, sum.g / n, sum.b / n, 255} : Rgba{};
    }

    // Blue over red of the one piece drawn at `at` in the last frame.
    float blueOfPieceAt(glm::vec3 at) {
        for (const auto& list : fe->lastScene().opaque)
            for (const MeshInstance& m : list)
                if (glm::distance(glm::vec3(m.model[3]), at) < 0.01f) return m.color.b - m.color.r;
        ADD_FAILURE() << "nothing drawn there";
        return 0.0f;
    }

    BattleFeed feed;
    std::vector<uint8_t> pixels;
    glm::ivec2 size{0};
};

TEST_F(BattleOverlayTest, AHurtEnemyShowsABarFromGreenToRedAndItsDamage) {
    Enemy& e = firstEnemy();
    // A first-level enemy has too few points for a tenth of them to be a blow of its own.
    e._health = e.fullHealth = 100;
    seconds(1.0);
    draw();
    const int calls = fe->lastFrame().drawCalls;
    EXPECT_TRUE(fe->battle().numbers().empty());
    e.TakeDamage(e.fullHealth / 5);
    frames(1);
    // The bar fades in over a quarter second.
    for (int i = 0; i < 20; ++i) {
        draw();
        frames(1);
    }
    draw();
    glm::vec4 bar = barOf(e);
    EXPECT_GE(bar.w, 6.0f * fe->dp()) << "a bar reads on a phone";
    Rgba healthy = barFill(bar, 0.1f, 0.6f);
    EXPECT_GT(healthy.g, healthy.r + 60) << "a bar four fifths full is green";
    ASSERT_EQ(fe->battle().numbers().size(), 1u);
    EXPECT_EQ(fe->battle().numbers()[0].text, std::to_string(e.fullHealth / 5));
    EXPECT_FALSE(fe->battle().numbers()[0].critical);

    e.TakeDamage(e.GetHealth() - e.fullHealth / 10);
    draw();
    bar = barOf(e);
    Rgba low = barFill(bar, 0.0f, 0.08f);
    EXPECT_GT(low.r, low.g + 60) << "a bar a tenth full is red";
    Rgba emptied = barFill(bar, 0.3f, 0.9f);
    EXPECT_LT(emptied.r + emptied.g, healthy.r + healthy.g - 100) << "and dark where the health went";
    EXPECT_EQ(fe->lastFrame().drawCalls, calls);  // all of it in the UI pass

    // The numbers go once they have risen and faded.
    seconds(BattleOverlay::kNumberSeconds + 0.1);
    draw();
    EXPECT_TRUE(fe->battle().numbers().empty());
}

TEST_F(BattleOverlayTest, APaidKillPopsACoinAndAKillAtAFallenBaseDoesNot) {
    Enemy& e = firstEnemy();
    feed.nextBlow(BlowKind::Critical);
    e.TakeDamage(e.GetHealth() + 5);
    draw();
    ASSERT_EQ(fe->battle().numbers().size(), 1u);
    EXPECT_TRUE(fe->battle().numbers()[0].critical);
    EXPECT_EQ(fe->battle().numbers()[0].text, std::to_string(e.fullHealth + 5) + "!");
    EXPECT_EQ(fe->battle().coins().size(), 1u);
    seconds(BattleOverlay::kCoinSeconds + 0.1);
    draw();
    EXPECT_TRUE(fe->battle().coins().empty());

    MainBuild::Isdead = true;
    Enemy& unpaid = firstEnemy();
    unpaid.TakeDamage(unpaid.GetHealth());
    draw();
    EXPECT_TRUE(fe->battle().coins().empty());
    EXPECT_EQ(fe->battle().numbers().size(), 1u);
}

TEST_F(BattleOverlayTest, SlowedEnemiesAreFrostedAndAHitBaseShakesThenSettles) {
    Enemy& e = firstEnemy();
    auto bluest = [&] {
        // The enemy's pieces in the last frame: the mean of blue over red across them.
        float sum = 0.0f;
        int n = 0;
        const glm::vec3 at = e.transform().position();
        for (const auto& list : fe->lastScene().opaque)
            for (const MeshInstance& m : list)
                if (glm::distance(glm::vec3(m.model[3]), at) < 1.5f) {
                    sum += m.color.b - m.color.r;
                    ++n;
                }
        EXPECT_GT(n, 3);
        return n ? sum / static_cast<float>(n) : 0.0f;
    };
    draw();
    const float before = bluest();
    single<Spawn>().SlowlyEnemy(true);
    draw();
    EXPECT_GT(bluest(), before + 0.1f);
    single<Spawn>().SlowlyEnemy(false);
    draw();
    EXPECT_NEAR(bluest(), before, 1e-4f);

    EXPECT_EQ(fe->battle().looks(*w).baseHit, 0.0f);
    Enemy& arriving = firstEnemy();
    single<MainBuild>().OnTriggerEnter(arriving.gameObject());
    frames(1);
    draw();
    EXPECT_GT(fe->battle().looks(*w).baseHit, 0.8f);
    seconds(BattleOverlay::kBaseHitSeconds + 0.05);
    draw();
    EXPECT_EQ(fe->battle().looks(*w).baseHit, 0.0f);
}

TEST_F(BattleOverlayTest, TheBattleViewShowsEachBodyTheBaseAndTheMoneyCounter) {
    Enemy& e = firstEnemy();
    e._health = e.fullHealth = 100;
    BattleView view;
    view.fill(*w);
    const ViewBody* row = rowOf(view, e.gameObject());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->health, 1.0f);
    EXPECT_TRUE(row->alive);
    EXPECT_FALSE(row->boss);
    EXPECT_FALSE(row->slowed);
    EXPECT_EQ(row->position, e.transform().position());
    EXPECT_GT(row->top.y, row->position.y);

    // The slow frosts the living only; a blow shows at once, without a frame between.
    single<Spawn>().SlowlyEnemy(true);
    e.TakeDamage(70);
    view.fill(*w);
    row = rowOf(view, e.gameObject());
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->health, 0.3f);
    EXPECT_TRUE(row->slowed);
    e.TakeDamage(200);
    view.fill(*w);
    row = rowOf(view, e.gameObject());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->health, 0.0f) << "health past zero shows empty";
    EXPECT_FALSE(row->alive);
    EXPECT_FALSE(row->slowed);

    ASSERT_EQ(view.bases.size(), 1u);
    EXPECT_EQ(view.bases[0], single<MainBuild>().gameObject().id());
    const HudAnchor* money = view.anchor(HudRole::MoneyCounter);
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->object, single<GameUI>()._moneyDisplayText->gameObject().id());

    // Filling again replaces what was there: a fresh fill after the slow ends frosts nobody.
    single<Spawn>().SlowlyEnemy(false);
    view.fill(*w);
    EXPECT_EQ(view.bases.size(), 1u);
    for (const ViewBody& b : view.bodies) EXPECT_FALSE(b.slowed);
}

TEST_F(BattleOverlayTest, ANewKindOfBodyGetsItsBarAndFrostFromItsRowAlone) {
    const glm::vec3 at = firstEnemy().transform().position() + glm::vec3(3.0f, 0.0f, 0.0f);
    GameObject& o = w->createObject("Golem");
    o.transform().localPosition = at;
    LookPart part;
    part.offset = glm::vec3(0.0f, 0.5f, 0.0f);
    part.color = glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    o.AddComponent<Look>()->parts.push_back(part);
    Golem& golem = *o.AddComponent<Golem>();
    frames(1);
    draw();
    const float whole = blueOfPieceAt(at + part.offset);
    const glm::vec4 bar = BattleOverlay::BarRect(o, false, glm::vec2(size), fe->dp());
    ASSERT_GT(bar.z, 10.0f);
    const Rgba unhurt = barFill(bar, 0.05f, 0.25f);

    golem.health = 30;
    for (int i = 0; i < 20; ++i) {
        draw();
        frames(1);
    }
    single<Spawn>().SlowlyEnemy(true);
    draw();
    Rgba low = barFill(bar, 0.05f, 0.25f);
    EXPECT_GT(low.r, low.g + 60) << "a bar three tenths full is red where it is full";
    EXPECT_GT(std::abs(low.r - unhurt.r) + std::abs(low.g - unhurt.g), 60) << "and it was not there before";
    EXPECT_GT(blueOfPieceAt(at + part.offset), whole + 0.1f) << "the slow frosts it";

    golem.frostable = false;
    draw();
    EXPECT_NEAR(blueOfPieceAt(at + part.offset), whole, 1e-4f)
        << "a body the slow cannot hold stays as it is";
}

}  // namespace

namespace {

// Bars of bodies that stand close climb over the bars before them and never cover one another; the first
// stays on its body, and a bar with room keeps its place.
TEST(BattleOverlayBars, StackedBodiesKeepBarsOfTheirOwn) {
    const float dp = 1.25f;
    const glm::vec4 bar(100, 200, 40, 8);
    struct Case {
        const char* what;
        std::vector<glm::vec4> bars;
    };
    const std::vector<Case> cases = {
        {"a lone bar", {bar}},
        {"bars apart", {bar, bar + glm::vec4(80, 0, 0, 0)}},
        {"a stack of four", {bar, bar, bar, bar}},
        {"a crowd in ranks",
         {bar, bar + glm::vec4(10, 2, 0, 0), bar + glm::vec4(-12, -3, 0, 0), bar + glm::vec4(5, 4, 0, 0),
          bar + glm::vec4(30, 0, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<glm::vec4> spread = c.bars;
        BattleOverlay::SpreadBars(spread, dp);
        ASSERT_EQ(spread.size(), c.bars.size());
        EXPECT_EQ(spread[0], c.bars[0]);
        for (size_t i = 0; i < spread.size(); ++i) {
            EXPECT_EQ(spread[i].x, c.bars[i].x) << "bars climb straight up";
            EXPECT_LE(spread[i].y, c.bars[i].y);
            EXPECT_GE(spread[i].y, c.bars[i].y - 5 * (bar.w + 2 * dp)) << "and not far from their bodies";
            for (size_t j = 0; j < i; ++j) {
                const glm::vec4 a = spread[i], b = spread[j];
                const bool apart =
                    a.x >= b.x + b.z || b.x >= a.x + a.z || a.y >= b.y + b.w || b.y >= a.y + a.w;
                EXPECT_TRUE(apart) << "bar " << i << " covers bar " << j;
            }
        }
        if (std::string(c.what) == "bars apart") EXPECT_EQ(spread[1], c.bars[1]);
    }
}

}  // namespace

// Below a third of its health the base's bar glows red, pulsing, and the alarm sounds once; it sounds
// again only after the base climbed out of danger and fell back into it.
TEST_F(BattleOverlayTest, TheBaseInDangerPulsesItsBarAndSoundsTheAlarmOnce) {
    MainBuild& base = single<MainBuild>();
    RecordingAudioBackend* sound = run->audio.recorder();
    ASSERT_NE(sound, nullptr);
    GameObject* bar = object(screens_test::kGame + "/BattleHud/BaseHealth");
    ASSERT_NE(bar, nullptr);
    auto glowRed = [&] {
        const glm::vec4 r = *run->ui.screenRectOf(*bar);
        Rgba p = pixel({r.x + r.z * 0.5f, r.y - 2.0f * fe->dp()});  // just over the bar's top edge
        return p.r - p.g;
    };
    auto setHealth = [&](int health) {
        base.health = health;
        base.UpdateHealthState();
        frames(1);
        draw();
    };
    setHealth(7);  // a third of 20 is 6.67: not yet
    const int calm = glowRed();
    EXPECT_FALSE(fe->battle().inDanger());
    EXPECT_EQ(sound->playsOf("alarm"), 0);

    setHealth(6);
    EXPECT_TRUE(fe->battle().inDanger());
    EXPECT_EQ(sound->playsOf("alarm"), 1);
    EXPECT_GT(glowRed(), calm + 60) << "the bar glows red";
    for (int i = 0; i < 30; ++i) {
        frames(1);
        draw();
    }
    setHealth(3);
    EXPECT_EQ(sound->playsOf("alarm"), 1) << "once, however long the danger lasts";

    setHealth(20);
    EXPECT_FALSE(fe->battle().inDanger());
    setHealth(5);
    EXPECT_EQ(sound->playsOf("alarm"), 2);
}
