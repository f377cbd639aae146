// Warrior units against enemies and bosses: the swing cadence and the delayed strike, who takes whose
// attention, dying and revival, own levels, rampage, and the pulse that finds bodies already in reach.
#include "game/defenders_fixture.h"

namespace defenders_test {

class WarriorTest : public DefendersTest {
protected:
    void SetUp() override {
        DefendersTest::SetUp();
        scene = [this](World& world) {
            a = &unit(world, 1, 0, true, {0, 0, 0});
            decoy = &unit(world, 2, 0, true, {500, 0, 0});
        };
    }
    // An enemy or boss placed after the scene started.
    Enemy& spawnEnemy(glm::vec3 at, int health = 1000) {
        Enemy& e = enemy(world(), at, health);
        w->awakePending();
        return e;
    }
    lh::Boss& spawnBoss(glm::vec3 at, int health = 1000) {
        lh::Boss& b = boss(world(), at, health);
        w->awakePending();
        return b;
    }
    Enemy& farEnemy(float x) { return spawnEnemy({x, 0, 300}); }
    lh::Boss& farBoss(float x) { return spawnBoss({x, 0, -300}); }
    bool bodyShown() const { return a->_warriorsUpgrades->activeSelf(); }
    bool boxOn() const { return a->_boxCollider->enabled(); }

    WarriorAttack_1* a = nullptr;
    WarriorAttack_1* decoy = nullptr;
};

TEST_F(WarriorTest, TheSwingComesInTheFrameATargetArrivesAndTheStrikeLandsAfterItsDelay) {
    struct Case {
        bool shoot;
        int landFrames;
    };
    for (Case c : {Case{false, 18}, Case{true, 30}}) {
        SCOPED_TRACE(c.shoot ? "ranged" : "melee");
        launch();
        a->_shoot = c.shoot;
        a->CheckStats(100, 7, 1.0f, 1);
        // Without a target the countdown stands still.
        a->currentAttackTimer = 0.0f;
        frames(30);
        EXPECT_EQ(a->currentAttackTimer, 0.0f);

        Enemy& e = spawnEnemy({1, 0, 0});
        frames(1);  // the contact and the swing in one frame
        ASSERT_EQ(a->_target.get(), &e);
        EXPECT_EQ(a->currentAttackTimer, 1.0f);
        EXPECT_FALSE(boxOn());  // off while the blow is on its way
        frames(c.landFrames - 1);
        EXPECT_EQ(e.GetHealth(), 1000);
        frames(1);
        EXPECT_EQ(e.GetHealth(), 993);
        EXPECT_TRUE(boxOn());
        EXPECT_EQ(a->_particles->isPlaying(), true);
        // The next swing comes when the pause (1 s) has run down: the frame after its last step.
        frames(60);
        EXPECT_EQ(e.GetHealth(), 993);
        frames(1);
        EXPECT_EQ(e.GetHealth(), 986);
    }
}

TEST_F(WarriorTest, UnitsUpToId36TakeTheAttentionOfTheEnemyTheyStrike) {
    for (auto [id, takes] : {std::pair{36, true}, std::pair{37, false}, std::pair{0, true}}) {
        SCOPED_TRACE(id);
        launch();
        a->id = id;
        a->CheckStats(100, 5, 1.0f, 1);
        Enemy& e = farEnemy(0);
        e.AttackTarget = decoy;
        a->_target = &e;
        seconds(0.4);
        EXPECT_EQ(e.GetHealth(), 995);
        EXPECT_EQ(e.AttackTarget.get(), takes ? a : decoy);
    }
}

TEST_F(WarriorTest, OneStrikeHitsEnemyAndBossAndABossKeepsTheUnitItFights) {
    launch();
    a->CheckStats(100, 9, 1.0f, 1);
    Enemy& e = farEnemy(0);
    lh::Boss& fighting = farBoss(0);
    fighting.AttackTarget = decoy;
    a->_target = &e;
    a->_targetBoss = &fighting;
    seconds(0.4);
    EXPECT_EQ(e.GetHealth(), 991);
    EXPECT_EQ(fighting.GetHealth(), 991);
    EXPECT_EQ(fighting.AttackTarget.get(), decoy);
    EXPECT_EQ(e.AttackTarget.get(), a);

    lh::Boss& idle = farBoss(50);
    a->_target = nullptr;
    a->_targetBoss = &idle;
    seconds(1.0);
    EXPECT_EQ(idle.GetHealth(), 991);
    EXPECT_EQ(idle.AttackTarget.get(), a);  // a boss with no fighter takes the unit that strikes it
}

TEST_F(WarriorTest, ABossEnteringTheReachIsTheBossTargetAnEnemyTheEnemyTarget) {
    launch();
    a->CheckStats(100, 1, 100.0f, 1);
    a->currentAttackTimer = 100.0f;  // no swings, so no switching of the volume
    Enemy& e1 = spawnEnemy({1, 0, 0});
    frames(1);
    EXPECT_EQ(a->_target.get(), &e1);
    lh::Boss& b = spawnBoss({-1, 0, 0});
    frames(1);
    EXPECT_EQ(a->_targetBoss.get(), &b);
    EXPECT_EQ(a->_target.get(), &e1);
    Enemy& e2 = spawnEnemy({0, 0, 1});
    frames(1);
    EXPECT_EQ(a->_target.get(), &e2);  // the newest replaces the old, alive or not
}

TEST_F(WarriorTest, DeathRevivalAndNumbers) {
    launch();
    a->CheckStats(30, 4, 1.0f, 1);
    EXPECT_TRUE(bodyShown());
    EXPECT_TRUE(boxOn());
    a->TakeDamage(10);
    EXPECT_FALSE(a->isdead);
    a->TakeDamage(20);  // exactly 0 kills
    EXPECT_TRUE(a->isdead);
    EXPECT_FALSE(bodyShown());
    EXPECT_FALSE(boxOn());
    EXPECT_TRUE(a->_psDead->isPlaying());
    a->_psDead->Stop();
    a->_psDead->Clear();
    a->TakeDamage(5);  // a dead unit only loses health
    EXPECT_FLOAT_EQ(a->_health, -5.0f);
    EXPECT_FALSE(a->_psDead->isPlaying());

    a->CheckStats(63, 8, 0.9f, 0);  // numbers only: still dead and hidden, with full health
    EXPECT_TRUE(a->isdead);
    EXPECT_FALSE(bodyShown());
    EXPECT_FLOAT_EQ(a->_health, 63.0f);
    EXPECT_EQ(a->_attack, 8);
    EXPECT_FLOAT_EQ(a->_attackTimer, 0.9f);

    // A dead unit does not swing at a live enemy standing in its reach.
    Enemy& e = farEnemy(0);
    a->_target = &e;
    a->currentAttackTimer = 0.0f;
    seconds(1.0);
    EXPECT_EQ(e.GetHealth(), 1000);

    a->CheckStats(63, 8, 0.9f, 1);
    EXPECT_FALSE(a->isdead);
    EXPECT_TRUE(bodyShown());
    EXPECT_TRUE(boxOn());
    EXPECT_FLOAT_EQ(a->_startHealth, 63.0f);
    EXPECT_EQ(a->_startAttack, 8);
}

TEST_F(WarriorTest, OwnLevelStopsAtTenStillWritesAndLoadsOnCreation) {
    launch();
    a->warriorLevel = 9;
    a->UpgradeWarriors();
    EXPECT_EQ(a->warriorLevel, 10);
    store.deleteKey("warriorLevel1");
    a->UpgradeWarriors();
    EXPECT_EQ(a->warriorLevel, 10);
    EXPECT_EQ(store.getInt("warriorLevel1"), 10);
    store.setInt("warriorLevel1", 4);
    launch();
    EXPECT_EQ(a->warriorLevel, 4);
    EXPECT_EQ(decoy->warriorLevel, 0);  // no key: the scene's value
}

TEST_F(WarriorTest, RampageMultipliesTheStartNumbers) {
    launch();
    a->CheckStats(20, 7, 1.0f, 1);
    a->Rampage(1.5f);
    EXPECT_EQ(a->_attack, 10);
    EXPECT_FLOAT_EQ(a->_health, 30.0f);
    EXPECT_TRUE(a->_isRampage);
    a->TakeDamage(100);
    EXPECT_FALSE(a->_isRampage);
}

TEST_F(WarriorTest, ThePulseFindsTheNextEnemyAlreadyInReachAfterTheTargetDies) {
    launch();
    a->CheckStats(100, 1, 1000.0f, 1);
    a->currentAttackTimer = 1000.0f;  // it never swings: only the pulse switches its volume
    Enemy& first = spawnEnemy({1, 0, 0});
    frames(1);
    ASSERT_EQ(a->_target.get(), &first);
    Enemy& second = spawnEnemy({-1, 0, 0});
    frames(1);
    ASSERT_EQ(a->_target.get(), &second);
    second.TakeDamage(100000);
    frames(1);
    EXPECT_EQ(a->_target.get(), &second);  // nothing new entered: the dead one stays the target
    seconds(2.5);                          // within one pulse period (0.2 s off, 2 s on) and the switch-on
    EXPECT_EQ(a->_target.get(), &first);
}

TEST_F(WarriorTest, AUnitOutOfPlayKeepsItsVolumeOffAndTakesItsNumbersFromARevival) {
    scene = [this](World& world) { a = &unit(world, 5, 3, false, {0, 0, 0}); };
    launch();
    spawnEnemy({1, 0, 0});
    seconds(3.0);
    EXPECT_FALSE(boxOn());
    EXPECT_EQ(a->_target.get(), nullptr);
    a->AddUnit();
    EXPECT_EQ(a->warriorEnable, 1);
    a->CheckStats(42, 3, 1.0f, 1);
    EXPECT_TRUE(boxOn());
    EXPECT_TRUE(bodyShown());
    frames(1);
    EXPECT_NE(a->_target.get(), nullptr);
}

}  // namespace defenders_test
