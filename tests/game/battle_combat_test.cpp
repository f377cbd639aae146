// Enemies, bosses and the base in contact through the real physics layer (and navigation where walking
// matters): arrivals at the base and the defeat, kill rewards, deaths, and fights against a warrior stand-in.
#include "game/battle_fixture.h"
#include "game/shared/battle_feed.h"

namespace battle_test {

class CombatTest : public BattleTest {
protected:
    // Far from the base and the spawn points, so that only the bodies a test places there touch.
    static glm::vec3 arena(int i) { return {60.0f * i - 200.0f, 0.0f, 0.0f}; }
    bool gone(ObjectId id) const { return w.get(id) == nullptr; }
};

// ---------------------------------------------------------------- the base

TEST_F(CombatTest, TwentyEnemiesAtTheBaseEndTheRunOnTheTwentieth) {
    launch();
    for (int i = 1; i <= 19; ++i) {
        cloneEnemy(enemyTemplate(), kBasePosition);
        frames(1);
        ASSERT_EQ(base().health, 20 - i);
    }
    EXPECT_EQ(healthLabel(), "1/20");
    EXPECT_FLOAT_EQ(base().healthProgress->value(), 0.05f);
    EXPECT_EQ(wallet().GetMoney(), 19);  // an enemy killed at a standing base counts and pays
    EXPECT_EQ(spawn().CurrentCounter, 9);
    EXPECT_EQ(player().GetLevel(), 2);
    EXPECT_FALSE(MainBuild::Isdead);
    EXPECT_EQ(screen().deaths, 0);

    w.time().timeScale = 2.0f;  // the double-speed bonus
    Enemy& last = cloneEnemy(enemyTemplate(), kBasePosition);
    const ObjectId lastId = last.gameObject().id();
    frames(1);
    EXPECT_EQ(base().health, 0);
    EXPECT_EQ(healthLabel(), "0/20");
    EXPECT_TRUE(MainBuild::Isdead);
    EXPECT_TRUE(Spawn::isStop);
    EXPECT_EQ(screen().deaths, 1);
    EXPECT_FLOAT_EQ(w.time().timeScale, 1.0f);
    EXPECT_TRUE(gone(lastId));           // the attacker that struck the last blow is removed at once...
    EXPECT_EQ(wallet().GetMoney(), 19);  // ...unpaid and uncounted
    EXPECT_EQ(spawn().CurrentCounter, 9);
    EXPECT_EQ(GameUI::countUnit, 19);

    Enemy& late = cloneEnemy(enemyTemplate(), kBasePosition);
    const ObjectId lateId = late.gameObject().id();
    frames(1);
    EXPECT_EQ(base().health, 0);
    EXPECT_TRUE(late.isdead);
    EXPECT_EQ(wallet().GetMoney(), 19);
    EXPECT_EQ(screen().deaths, 1);
    seconds(2.0);
    EXPECT_TRUE(gone(lateId));
}

TEST_F(CombatTest, ABossAtTheBaseEndsTheRunAndStillCountsAndPays) {
    launch();
    const ObjectId bossId = cloneBoss(bossTemplate(), kBasePosition).gameObject().id();
    frames(1);
    EXPECT_EQ(base().health, 0);
    EXPECT_TRUE(MainBuild::Isdead);
    EXPECT_EQ(screen().deaths, 1);
    EXPECT_TRUE(gone(bossId));  // the last blow's attacker is removed with the frame
    EXPECT_EQ(spawn().CurrentCounter, 1);
    EXPECT_EQ(wallet().GetMoney(), 2);
    auto coins = clonesNamed("Coin(Clone)");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0].position, kBasePosition);
}

// What the window shows of the fight: each blow once, with its kind, the kill and the pay; nothing for the
// blows on a body already dead; the base's own blows counted.
TEST_F(CombatTest, TheBattleFeedHearsEachBlowOnceWithItsKillAndPay) {
    launch();
    BattleFeed feed;
    w.setService<BattleFeed>(&feed);
    Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
    frames(1);
    EXPECT_EQ(e.fullHealth, 20);  // after the level's scaling
    e.TakeDamage(15);
    e.TakeDamage(15);
    e.TakeDamage(15);  // on the dead
    struct Seen {
        int damage;
        BlowKind kind;
        bool killed, paid, boss;
    };
    auto expectBlows = [&](std::vector<Seen> want) {
        std::vector<BattleBlow> got = feed.takeBlows();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].damage, want[i].damage);
            EXPECT_EQ(got[i].kind, want[i].kind);
            EXPECT_EQ(got[i].killed, want[i].killed);
            EXPECT_EQ(got[i].paid, want[i].paid);
            EXPECT_EQ(got[i].boss, want[i].boss);
        }
    };
    expectBlows({{15, BlowKind::Weapon, false, false, false}, {15, BlowKind::Weapon, true, true, false}});
    EXPECT_EQ(feed.takeBlows().size(), 0u);  // taken once

    for (int i = 0; i < 19; ++i) {
        cloneEnemy(enemyTemplate(), kBasePosition);
        frames(1);
    }
    EXPECT_EQ(feed.baseHits(), 19);
    std::vector<BattleBlow> arrivals = feed.takeBlows();
    ASSERT_EQ(arrivals.size(), 19u);
    EXPECT_EQ(arrivals[0].kind, BlowKind::Arrival);
    EXPECT_TRUE(arrivals[0].killed && arrivals[0].paid);
    cloneEnemy(enemyTemplate(), kBasePosition);  // brings the base down: killed unpaid
    frames(1);
    expectBlows({{100000, BlowKind::Arrival, true, false, false}});  // the base's blow
    EXPECT_EQ(feed.baseHits(), 20);

    lh::Boss& b = cloneBoss(bossTemplate(), arena(1));
    frames(1);
    b.TakeDamage(b.GetHealth());
    expectBlows({{b.fullHealth, BlowKind::Weapon, true, true, true}});  // a boss pays whatever the base
}

// ---------------------------------------------------------------- enemy deaths

TEST_F(CombatTest, TwoWeaponsKillingOneEnemyInOneFrameCountAndPayOnce) {
    launch();
    Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
    frames(1);
    ASSERT_EQ(e.GetHealth(), 20);  // 10 x (1 + level 1)
    e.TakeDamage(15);
    e.TakeDamage(15);
    e.TakeDamage(15);
    EXPECT_EQ(e.GetHealth(), -25);  // hits on the dead still land, and change nothing else
    EXPECT_EQ(wallet().GetMoney(), 1);
    EXPECT_EQ(spawn().CurrentCounter, 1);
    EXPECT_EQ(GameUI::countUnit, 1);
    EXPECT_EQ(animatorOf(e).triggerCount("death"), 1);
}

TEST_F(CombatTest, KillRewardFollowsTheMoneyBonusAndTheBase) {
    struct Case {
        int bonus;
        bool baseFallen;
        int paid;
        int counted;
    };
    const Case cases[] = {{1, false, 1, 1}, {3, false, 3, 1}, {3, true, 0, 0}, {1, true, 0, 0}};
    launch();
    for (const Case& c : cases) {
        AdsButton::MoneyBonusX = c.bonus;
        MainBuild::Isdead = c.baseFallen;
        const int money = wallet().GetMoney();
        const int count = GameUI::countUnit;
        const int kills = spawn().CurrentCounter;
        Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
        e.TakeDamage(1000);
        EXPECT_TRUE(e.isdead);
        EXPECT_EQ(wallet().GetMoney() - money, c.paid) << "bonus " << c.bonus << " fallen " << c.baseFallen;
        EXPECT_EQ(GameUI::countUnit - count, c.counted);
        EXPECT_EQ(spawn().CurrentCounter - kills, c.counted);
    }
}

TEST_F(CombatTest, ADyingEnemyPlaysTheSharedEffectStopsAndIsRemovedInTwoStages) {
    launch();
    Enemy& e = cloneEnemy(enemyTemplate(), arena(1));
    frames(1);
    const ObjectId bodyId = e._animator->gameObject().id();
    const ObjectId id = e.gameObject().id();
    e.TakeDamage(1000);
    ParticleEffect& fx = *spawn().deadParticles;
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_EQ(fx.transform().position(), arena(1));
    EXPECT_FALSE(e.gameObject().GetComponent<BoxVolume>()->enabled());
    EXPECT_FALSE(agentOf(e).enabled());
    EXPECT_TRUE(agentOf(e).isStopped());

    const std::pair<double, std::pair<bool, bool>> timeline[] = {
        {0.55, {false, false}}, {0.1, {true, false}}, {1.3, {true, false}}, {0.1, {true, true}}};
    for (const auto& [wait, expected] : timeline) {
        seconds(wait);
        EXPECT_EQ(gone(bodyId), expected.first) << "at " << now();
        EXPECT_EQ(gone(id), expected.second) << "at " << now();
    }
}

TEST_F(CombatTest, AHitFlashesForAFifthOfASecond) {
    launch();
    Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
    frames(1);
    e.TakeDamage(1);
    EXPECT_EQ(e._bodyRenderer->material, "flash");
    seconds(0.15);
    EXPECT_EQ(e._bodyRenderer->material, "flash");
    seconds(0.1);
    EXPECT_EQ(e._bodyRenderer->material, "normal");
    EXPECT_FALSE(e.isdead);
}

TEST_F(CombatTest, TheAnimationStartsWithinNineTenthsOfASecond) {
    launch();
    Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
    EXPECT_FALSE(animatorOf(e).enabled());
    seconds(0.95);
    EXPECT_TRUE(animatorOf(e).enabled());
}

// ---------------------------------------------------------------- enemy against a warrior

TEST_F(CombatTest, AWarriorTouchingAnEnemyAtTwoAndAHalfUnitsIsStruckAfterAJiffyThenEverySecond) {
    launch();
    TestWarrior& unit = warrior(arena(0) + glm::vec3(0, 0, 2.5f));
    Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
    frames(1);
    const double engaged = now();
    EXPECT_EQ(e.AttackTarget.get(), &unit);
    EXPECT_TRUE(e._isAttack);
    EXPECT_TRUE(agentOf(e).isStopped());
    EXPECT_FALSE(animatorOf(e).GetBool("run"));

    // A swing resets the countdown, which runs down from the next frame on: one swing every
    // _attackTimer (1 s) plus the frame of the swing itself.
    seconds(2.2);
    ASSERT_EQ(unit.hitTimes.size(), 3u);
    EXPECT_NEAR(unit.hitTimes[0] - engaged, 0.1, 1e-6);
    EXPECT_NEAR(unit.hitTimes[1] - engaged, 0.1 + 1.0 + kDt, 1e-6);
    EXPECT_NEAR(unit.hitTimes[2] - engaged, 0.1 + 2 * (1.0 + kDt), 1e-6);
    EXPECT_EQ(unit.hits[0], 7);  // 5 + 5 x level 1 / 2
    EXPECT_EQ(animatorOf(e).triggerCount("attack"), 3);
}

TEST_F(CombatTest, TheBlowThatKillsTheWarriorSendsTheEnemyOnInTheSameFrame) {
    launch();
    TestWarrior& unit = warrior(arena(0) + glm::vec3(0, 0, 2.0f));
    unit._health = 7.0f;
    Enemy& e = cloneEnemy(enemyTemplate(), arena(0));
    frames(6);
    EXPECT_TRUE(unit.hits.empty());
    EXPECT_TRUE(agentOf(e).isStopped());
    frames(1);
    ASSERT_EQ(unit.hits.size(), 1u);
    EXPECT_TRUE(unit.isdead);
    EXPECT_FALSE(e.AttackTarget);
    EXPECT_FALSE(e._isAttack);
    EXPECT_TRUE(e.isbusy);
    EXPECT_FALSE(agentOf(e).isStopped());
    EXPECT_TRUE(animatorOf(e).GetBool("run"));
    seconds(3.0);
    EXPECT_EQ(unit.hits.size(), 1u);
}

// An enemy finds its agent once; a copy of a live enemy must steer its own agent, never its original's.
TEST_F(CombatTest, AnEnemyCopiedFromAWalkingOneStopsAndStartsItsOwnAgent) {
    launch();
    Enemy& first = cloneEnemy(enemyTemplate(), arena(0));
    frames(2);
    ASSERT_TRUE(first.isbusy);
    ASSERT_FALSE(agentOf(first).isStopped());
    TestWarrior& unit = warrior(arena(2) + glm::vec3(0, 0, 2.0f));
    Enemy& copy = cloneEnemy(first.gameObject(), arena(2));
    frames(1);
    ASSERT_EQ(copy.AttackTarget.get(), &unit);
    EXPECT_TRUE(agentOf(copy).isStopped());
    EXPECT_FALSE(agentOf(first).isStopped());
    unit._health = 1.0f;
    seconds(1.0);
    ASSERT_TRUE(unit.isdead);
    EXPECT_FALSE(agentOf(copy).isStopped());
    copy.TakeDamage(1000000);
    EXPECT_FALSE(agentOf(copy).enabled());
    EXPECT_TRUE(agentOf(first).enabled());
    EXPECT_FALSE(agentOf(first).isStopped());
}

TEST_F(CombatTest, EngagementDistanceIsAtMostThreeForEnemiesAndUnderThreeForBosses) {
    struct Case {
        bool boss;
        float distance;
        bool engaged;
    };
    const Case cases[] = {{false, 2.9f, true}, {false, 3.0f, true}, {false, 3.1f, false},
                          {true, 2.9f, true},  {true, 3.0f, false}, {true, 2.0f, true}};
    launch();
    std::vector<Component*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        warrior(arena(int(i)) + glm::vec3(0, 0, cases[i].distance));
        if (cases[i].boss)
            bodies.push_back(&cloneBoss(bossTemplate(), arena(int(i))));
        else
            bodies.push_back(&cloneEnemy(enemyTemplate(), arena(int(i))));
    }
    frames(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        bool engaged = cases[i].boss ? static_cast<lh::Boss*>(bodies[i])->_isAttack
                                     : static_cast<Enemy*>(bodies[i])->_isAttack;
        EXPECT_EQ(engaged, cases[i].engaged)
            << (cases[i].boss ? "boss" : "enemy") << " at " << cases[i].distance;
    }
}

TEST_F(CombatTest, AWarriorMetAtFourUnitsIsApproachedAndEngagedAtTheNextCheck) {
    setup.navigation = true;
    launch();
    const glm::vec3 start{0.0f, 0.0f, 10.0f};
    TestWarrior& unit = warrior(start + glm::vec3(0, 0, -4.0f));
    Enemy& e = cloneEnemy(enemyTemplate(), start);
    frames(1);
    EXPECT_EQ(e.AttackTarget.get(), &unit);
    EXPECT_FALSE(e._isAttack);
    EXPECT_EQ(agentOf(e).destination(), unit.transform().position());
    EXPECT_FALSE(agentOf(e).isStopped());

    seconds(0.5);
    EXPECT_FALSE(e._isAttack);  // nearer now, but the periodic check has not come round
    EXPECT_LT(glm::distance(e.transform().position(), unit.transform().position()), 3.0f);
    seconds(0.1);
    EXPECT_TRUE(e._isAttack);
    EXPECT_TRUE(agentOf(e).isStopped());
}

TEST_F(CombatTest, AnEnemyHitOnceStopsCheckingAndEngagesOnlyAtANewContact) {
    setup.navigation = true;
    launch();
    const glm::vec3 start{0.0f, 0.0f, 10.0f};
    TestWarrior& unit = warrior(start + glm::vec3(0, 0, -4.0f));
    Enemy& e = cloneEnemy(enemyTemplate(), start);
    frames(1);
    e.TakeDamage(1);  // its flash ends every routine of the enemy 0.2 s later
    seconds(3.0);
    EXPECT_FALSE(e._isAttack);
    EXPECT_LT(glm::distance(e.transform().position(), unit.transform().position()), 1.0f);
    EXPECT_TRUE(unit.hits.empty());

    // The warrior's reach goes off and on, as its pulse does: the enemy inside enters again.
    BoxVolume& reach = *unit.gameObject().GetComponent<BoxVolume>();
    reach.SetEnabled(false);
    reach.SetEnabled(true);
    frames(1);
    EXPECT_TRUE(e._isAttack);
    EXPECT_TRUE(agentOf(e).isStopped());
}

TEST_F(CombatTest, EnemiesWalkFromTheirSpawnPointIntoTheBase) {
    setup.navigation = true;
    launch();
    spawn().StartWaveGame();
    track();
    seconds(25.0);
    // Every enemy spawned so far that had time to walk the ~60 units has reached the base and died there.
    EXPECT_LT(base().health, 20);
    EXPECT_EQ(wallet().GetMoney(), 20 - base().health);
}

// ---------------------------------------------------------------- bosses

TEST_F(CombatTest, ABossSwingsAfterHalfASecondAndItsBlowLandsFourTenthsLater) {
    launch();
    TestWarrior& unit = warrior(arena(0) + glm::vec3(0, 0, 2.0f));
    lh::Boss& boss = cloneBoss(bossTemplate(), arena(0));
    Animator& anim = *boss._animator;
    frames(1);
    const double engaged = now();
    ASSERT_TRUE(boss._isAttack);
    frames(29);
    EXPECT_EQ(anim.triggerCount("attack"), 0);
    frames(1);
    EXPECT_EQ(anim.triggerCount("attack"), 1);
    EXPECT_NEAR(now() - engaged, 0.5, 1e-6);
    seconds(0.35);
    EXPECT_TRUE(unit.hits.empty());
    seconds(0.05);
    ASSERT_EQ(unit.hits.size(), 1u);
    EXPECT_NEAR(unit.hitTimes[0] - engaged, 0.9, 1e-6);
    EXPECT_EQ(unit.hits[0], 30);  // 20 + 20 x level 1 / 2
}

TEST_F(CombatTest, ABlowUnderWayLandsAfterTheBossDiesButNoNewOneStarts) {
    launch();
    TestWarrior& unit = warrior(arena(0) + glm::vec3(0, 0, 2.0f));
    lh::Boss& boss = cloneBoss(bossTemplate(), arena(0));
    frames(31);  // the first swing
    ASSERT_EQ(boss._animator->triggerCount("attack"), 1);
    boss.TakeDamage(100000);
    seconds(1.9);
    EXPECT_EQ(unit.hits.size(), 1u);
    EXPECT_EQ(boss._animator->triggerCount("attack"), 1);
}

TEST_F(CombatTest, ABossDyingAfterTheFallStillCountsPaysTwoAndDropsOneCoin) {
    launch();
    MainBuild::Isdead = true;
    AdsButton::MoneyBonusX = 3;  // does not multiply the boss's reward
    lh::Boss& boss = cloneBoss(bossTemplate(), arena(2));
    frames(1);
    boss.TakeDamage(50);
    EXPECT_EQ(boss._bodyRenderer->material, "flash");
    boss.TakeDamage(100000);
    boss.TakeDamage(100000);  // ignored: no second report, reward or coin
    EXPECT_EQ(boss.GetHealth(), 0);
    EXPECT_EQ(spawn().CurrentCounter, 1);
    EXPECT_EQ(wallet().GetMoney(), 2);
    EXPECT_EQ(GameUI::countUnit, 0);
    auto coins = clonesNamed("Coin(Clone)");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0].position, arena(2));
    EXPECT_FALSE(agentOf(boss).enabled());
    EXPECT_EQ(boss._animator->triggerCount("death"), 1);

    // Its hit volume keeps pulsing while it waits to be removed, 2 s after death.
    const ObjectId id = boss.gameObject().id();
    seconds(1.0);
    EXPECT_TRUE(boss._boxCollider->enabled());
    seconds(1.05);
    EXPECT_TRUE(gone(id));
}

}  // namespace battle_test
