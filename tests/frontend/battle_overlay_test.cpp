// The fight as the window shows it over the default scene's battle: a health bar over a hurt enemy that
// turns from green to red, damage numbers (a critical one marked), a coin for a paid kill only, frosted
// enemies while the slow runs, the base's shake and flash after a hit, and none of it costing a draw call.
#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend.h"
#include "frontend/frontend_fixture.h"
#include "frontend/windowed_run.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/spawn.h"
#include "game/screens_fixture.h"
#include "game/shared/battle_feed.h"
#include "game/state/saved_keys.h"
#include "platform/camera/camera.h"
#include "platform/physics/volume.h"

namespace {

using namespace lh;
using test::Rgba;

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

}  // namespace
