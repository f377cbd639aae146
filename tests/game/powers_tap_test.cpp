// Tap attack: the saved tap damage, one ray a frame while a finger rests on the screen, the first volume
// only, and the critical hit computed from the target's remaining health.
#include "game/shared/battle_feed.h"
#include "powers_fixture.h"

namespace powers_test {
namespace {

class TapTest : public PowersTest {
protected:
    // A scene with the tap controllers and what `bodies` puts in front of the camera.
    void launchWith(std::function<void(World&)> bodies) {
        scene = [this, bodies](World& world) {
            rig = tapRig(world);
            bodies(world);
        };
        launch();
    }
    TapRig rig;
};

TEST_F(TapTest, FreshInstallHitsForTenAndStoresIt) {
    Enemy* e = nullptr;
    launchWith([&](World& world) { e = &enemy(world, {0, 0, 10}); });
    EXPECT_EQ(TapDamage::TapDamageValue, 10);
    EXPECT_EQ(store.getInt(keys::kTapDamageValue), 10);
    nextRollsOrdinary();
    touch(e->gameObject());
    EXPECT_EQ(e->GetHealth(), 990);
    EXPECT_TRUE(rig.hitFx->isPlaying());
    EXPECT_FALSE(rig.critFx->isPlaying());
    // The ordinary effect plays where the enemy stands, not where the ray met its box.
    EXPECT_EQ(rig.hitFx->transform().position(), glm::vec3(0, 0, 10));
}

TEST_F(TapTest, ThreeUpgradesHitForTwentyFiveAlsoAfterARestart) {
    Enemy* e = nullptr;
    auto bodies = [&](World& world) { e = &enemy(world, {0, 0, 10}); };
    launchWith(bodies);
    for (int i = 0; i < 3; ++i) single<TapDamage>().Upgrade();
    EXPECT_EQ(TapDamage::TapDamageValue, 25);
    EXPECT_EQ(store.getInt(keys::kTapDamageValue), 25);
    launchWith(bodies);
    EXPECT_EQ(TapDamage::TapDamageValue, 25);
    nextRollsOrdinary();
    touch(e->gameObject());
    EXPECT_EQ(e->GetHealth(), 975);
}

TEST_F(TapTest, AKeyThatHoldsNoIntegerStartsAgainAtTen) {
    store.setFloat(keys::kTapDamageValue, 40.0f);
    launchWith([](World&) {});
    EXPECT_EQ(TapDamage::TapDamageValue, 10);
    EXPECT_EQ(store.get(keys::kTapDamageValue), std::optional<StoreValue>(StoreValue{int32_t{10}}));
}

TEST_F(TapTest, CriticalHitOnAnEnemyDealsItsHealthPlusFiveAndKillsIt) {
    Enemy* e = nullptr;
    launchWith([&](World& world) { e = &enemy(world, {0, 0, 10}, 7); });
    nextRollCritical();
    touch(e->gameObject());
    EXPECT_EQ(rig.attack->damage, 12);
    EXPECT_EQ(e->GetHealth(), -5);
    EXPECT_TRUE(e->isdead);
    EXPECT_TRUE(rig.critFx->isPlaying());
    EXPECT_FALSE(rig.hitFx->isPlaying());
    EXPECT_EQ(rig.critSound->plays(), 1);
    EXPECT_EQ(rig.critFx->transform().position(), glm::vec3(0, 0, 10));
}

// The window learns which taps were critical: the mark goes with the next blow only.
TEST_F(TapTest, ACriticalTapIsToldToTheBattleFeed) {
    BattleFeed feed;
    Enemy* e = nullptr;
    Enemy* other = nullptr;
    launchWith([&](World& world) {
        world.setService<BattleFeed>(&feed);
        e = &enemy(world, {0, 0, 10}, 30);
        other = &enemy(world, {8, 0, 30});
    });
    nextRollsOrdinary();
    touch(e->gameObject());
    nextRollCritical();
    touch(e->gameObject());
    e->TakeDamage(3);      // on the dead: not told
    other->TakeDamage(3);  // a weapon's blow after the critical tap is no critical
    std::vector<BattleBlow> blows = feed.takeBlows();
    ASSERT_EQ(blows.size(), 3u);
    EXPECT_EQ(blows[0].kind, BlowKind::Weapon);
    EXPECT_EQ(blows[0].damage, 10);
    EXPECT_EQ(blows[1].kind, BlowKind::Critical);
    EXPECT_EQ(blows[1].damage, 25);  // the 20 left, plus five
    EXPECT_TRUE(blows[1].killed);
    EXPECT_EQ(blows[1].position, glm::vec3(0, 0, 10));
    EXPECT_EQ(blows[2].kind, BlowKind::Weapon);
    EXPECT_EQ(blows[2].position, glm::vec3(8, 0, 30));

    // A critical tap on a body that takes no blow (a boss already dead) leaves no mark behind.
    lh::Boss* b = nullptr;
    launchWith([&](World& world) {
        world.setService<BattleFeed>(&feed);
        b = &boss(world, {0, 0, 10}, 50);
        other = &enemy(world, {8, 0, 30});
    });
    b->isdead = true;
    nextRollCritical();
    touch(b->gameObject());
    other->TakeDamage(3);
    blows = feed.takeBlows();
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0].kind, BlowKind::Weapon);
}

TEST_F(TapTest, CriticalHitOnABossDealsAFifthOfItsHealthPlusFive) {
    struct Case {
        int health;
        int damage;
    };
    for (Case c : {Case{1000, 205}, Case{3, 5}, Case{9, 6}}) {
        lh::Boss* b = nullptr;
        launchWith([&](World& world) { b = &boss(world, {0, 0, 10}, c.health); });
        nextRollCritical();
        touch(b->gameObject());
        EXPECT_EQ(rig.attack->damage, c.damage) << c.health;
        EXPECT_EQ(b->GetHealth(), std::max(0, c.health - c.damage)) << c.health;
    }
}

TEST_F(TapTest, AFingerHeldTenFramesHitsTenTimesThenStops) {
    Enemy* e = nullptr;
    launchWith([&](World& world) { e = &enemy(world, {0, 0, 10}); });
    nextRollsOrdinary(10);
    touch(e->gameObject(), 10);
    EXPECT_EQ(e->GetHealth(), 900);
    frames(5);  // the finger is up
    EXPECT_EQ(e->GetHealth(), 900);
}

// Each frame of a held finger rolls on its own: the boss's health follows the rolls of the seeded random.
TEST_F(TapTest, EveryHeldFrameRollsAgain) {
    lh::Boss* b = nullptr;
    launchWith([&](World& world) { b = &boss(world, {0, 0, 10}, 100000); });
    Random peek = random;
    int expected = 100000, crits = 0;
    for (int i = 0; i < 40; ++i) {
        const bool crit = peek.range(0, 100) < TouchAttack::kCritChance;
        crits += crit;
        expected -= crit ? expected / 5 + 5 : 10;
    }
    ASSERT_GT(crits, 0) << "pick a seed whose 40 rolls hold a critical one";
    touch(b->gameObject(), 40);  // within the boss's first 0.8 s, while its hit volume stays on
    EXPECT_EQ(b->GetHealth(), expected);
}

TEST_F(TapTest, OnlyTheFirstVolumeAlongTheRayCounts) {
    Enemy* front = nullptr;
    Enemy* back = nullptr;
    Enemy* shielded = nullptr;
    Enemy* reached = nullptr;
    launchWith([&](World& world) {
        // Two enemies in a line from the camera: the front one takes the hit.
        // The ray through the front one's centre goes on through the back one's box before the ground.
        front = &enemy(world, {-6, 0, 6});
        back = &enemy(world, {-6.32f, 0, 7.4f});
        // A warrior's body in front of an enemy shields it.
        shielded = &enemy(world, {6, 0, 14});
        solid(world, "Warrior", {5.1f, 3, 8.9f}, {3, 6, 1});
        // A volume left out of rays (layer 2, a reach) does not.
        reached = &enemy(world, {0, 0, 20});
        solid(world, "Reach", {0, 3, 16}, {6, 6, 1}, kLayerIgnoreRaycast);
    });
    nextRollsOrdinary(3);
    touch(front->gameObject());
    EXPECT_EQ(front->GetHealth(), 990);
    EXPECT_EQ(back->GetHealth(), 1000);
    touch(shielded->gameObject());
    EXPECT_EQ(shielded->GetHealth(), 1000);
    touch(reached->gameObject());
    EXPECT_EQ(reached->GetHealth(), 990);
}

TEST_F(TapTest, GroundWarriorsAndSkyTakeNothingAndShowNothing) {
    Enemy* e = nullptr;
    GameObject* warrior = nullptr;
    launchWith([&](World& world) {
        e = &enemy(world, {8, 0, 10});
        world.createObject("Ground");
        warrior = &solid(world, "Warrior", {-4, 1, 8}, {1, 2, 1});
    });
    touch(*warrior, 3);
    hold({540, 2200}, 3);  // the ground in front of the base, where no volume stands
    hold({540, 5}, 3);     // the sky
    EXPECT_EQ(e->GetHealth(), 1000);
    EXPECT_FALSE(rig.hitFx->isPlaying());
    EXPECT_FALSE(rig.critFx->isPlaying());
    EXPECT_EQ(rig.critSound->plays(), 0);
}

}  // namespace
}  // namespace powers_test
