// The wave spawner in a built scene: spawn order and timing, templates by level, kill thresholds and the
// progress display, bosses, slow mode, the continue hand-over across a real reload, and tutorial waves.
#include <algorithm>

#include "game/battle_fixture.h"

namespace battle_test {

namespace {

// A store that notes, for every write, whether a transaction was open.
class RecordingStore : public MemoryStore {
public:
    std::vector<std::pair<std::string, bool>> writes;
    void set(std::string_view key, StoreValue value) override {
        writes.emplace_back(std::string(key), inTransaction());
        MemoryStore::set(key, std::move(value));
    }
};

// Kills needed for the first n level-ups of a scene that started at threshold `first`.
int KillsFor(int levelUps, int first = 10) {
    int total = 0;
    for (int k = 0; k < levelUps; ++k) total += first + 15 * k;
    return total;
}

}  // namespace

class SpawnTest : public BattleTest {
protected:
    void killOne() { cloneEnemy(enemyTemplate(), {0, 0, 0}).TakeDamage(100000); }
    void report(int kills) {
        for (int i = 0; i < kills; ++i) spawn().SetCurrentCounter();
        track();
    }
};

// ---------------------------------------------------------------- the wave routine

TEST_F(SpawnTest, WaveRunClonesAtOnceAtPointOneThenEveryThreeSecondsRoundThePoints) {
    launch();
    const double start = now();
    spawn().StartWaveGame();
    track();
    seconds(15.0);

    auto spawned = clonesNamed("Enemy1(Clone)");
    ASSERT_EQ(spawned.size(), 6u);  // at 0, 3, 6, 9, 12 and 15 s
    const int expectedPoints[] = {1, 2, 3, 0, 1, 2};
    for (size_t i = 0; i < spawned.size(); ++i) {
        EXPECT_NEAR(spawned[i].time - start, 3.0 * i, 1e-6) << "clone " << i;
        EXPECT_EQ(spawned[i].position, PointPosition(expectedPoints[i])) << "clone " << i;
    }
}

TEST_F(SpawnTest, StartingTheWaveRoutineTwiceDoesNotDoubleTheRate) {
    launch();
    spawn().StartWaveGame();
    spawn().StartWaveGame();
    track();
    seconds(6.0);
    EXPECT_EQ(clonesNamed("Enemy1(Clone)").size(), 3u);
}

TEST_F(SpawnTest, LevelsPastTheTemplateListReuseTheLastTemplate) {
    setup.enemyTemplates = 5;
    launch();
    const std::pair<int, std::string> cases[] = {
        {1, "Enemy1(Clone)"}, {3, "Enemy3(Clone)"}, {5, "Enemy5(Clone)"}, {7, "Enemy5(Clone)"}};
    spawn().StartWaveGame();
    track();
    for (const auto& [level, name] : cases) {
        player().level = level;
        clones.clear();
        seconds(3.0);
        ASSERT_EQ(clones.size(), 1u) << "level " << level;
        EXPECT_EQ(clones[0].name, name) << "level " << level;
    }
}

TEST_F(SpawnTest, NothingIsClonedBeforeThePlayersFirstLevelStep) {
    launch();
    player().level = 0;
    spawn().StartWaveGame();
    track();
    seconds(3.5);
    EXPECT_TRUE(clones.empty());
    player().level = 1;
    seconds(3.0);
    auto spawned = clonesNamed("Enemy1(Clone)");
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].position, PointPosition(1));  // the skipped passes used no spawn point
}

TEST_F(SpawnTest, WhileStoppedNeitherRoutineClonesNorGivesUp) {
    launch();
    Spawn::isStop = true;
    spawn().StartWaveGame();
    spawn().StartTutorialWave();
    seconds(10.0);
    EXPECT_TRUE(clones.empty());
    Spawn::isStop = false;
    seconds(3.5);
    EXPECT_EQ(clonesNamed("Tutorial1(Clone)").size(), 3u);
    EXPECT_FALSE(clonesNamed("Enemy1(Clone)").empty());
}

// A group template in either form: a bare object holding every member, or one member and a count.
class SpawnGroupTest : public SpawnTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Forms, SpawnGroupTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByCount" : "Bare"; });

TEST_P(SpawnGroupTest, AGroupTemplateBringsEveryEnemyWiredSlowsThemAllAndGoesOnceTheLastHasFallen) {
    setup.enemiesPerTemplate = 3;
    setup.groupByCount = GetParam();
    launch();
    for (Enemy* e : EnemiesOf(enemyTemplate())) {
        EXPECT_EQ(e->Target.get(), &base().gameObject());
        EXPECT_EQ(e->_questManager.get(), &spawn());
        EXPECT_EQ(e->_wallet.get(), &wallet());
        EXPECT_EQ(e->level, 1);
    }
    ASSERT_EQ(spawn()._enemyItem.size(), GetParam() ? 1u : 3u);
    spawn().StartWaveGame();
    seconds(0.5);
    Spawn::isStop = true;  // the one clone only
    auto spawned = clonesNamed("Enemy1(Clone)");
    ASSERT_EQ(spawned.size(), 1u);
    std::vector<Enemy*> members = w.FindObjectsOfType<Enemy>();
    ASSERT_EQ(members.size(), 3u);
    // Wired as their template was: each counts its kill and pays it.
    for (Enemy* e : members) {
        EXPECT_EQ(e->_questManager.get(), &spawn());
        EXPECT_EQ(e->_wallet.get(), &wallet());
    }

    spawn().SlowlyEnemy(true);
    EXPECT_EQ(spawn()._enenysLenght, 3);
    for (Enemy* e : members) EXPECT_FLOAT_EQ(agentOf(*e).speed(), 1.5f);

    const long long money = wallet().GetMoney();
    members[0]->TakeDamage(100000);
    members[1]->TakeDamage(100000);
    seconds(2.5);
    GameObject* group = w.findByName("Enemy1(Clone)");
    ASSERT_NE(group, nullptr) << "the group went while one of it still stood";
    EXPECT_FALSE(group->isDestroyed());
    members = w.FindObjectsOfType<Enemy>();
    ASSERT_EQ(members.size(), 1u);
    members[0]->TakeDamage(100000);
    EXPECT_EQ(spawn().CurrentCounter, 3);
    EXPECT_EQ(wallet().GetMoney(), money + 3);
    seconds(2.1);
    EXPECT_EQ(w.findByName("Enemy1(Clone)"), nullptr) << "an emptied group stays in the scene";
}

// ---------------------------------------------------------------- kills, levels, bosses

TEST_F(SpawnTest, SceneStartWiresTemplatesAndShowsZeroOfTen) {
    launch();
    Enemy& e = *enemyTemplate().GetComponent<Enemy>();
    EXPECT_EQ(e.Target.get(), &base().gameObject());
    EXPECT_EQ(e._wallet.get(), &wallet());
    EXPECT_EQ(e._questManager.get(), &spawn());
    EXPECT_EQ(e.SkeletDead.get(), spawn().deadParticles.get());
    EXPECT_EQ(e.level, 1);  // the player took its first level step before the spawner started
    EXPECT_FLOAT_EQ(agentOf(e).speed(), 3.5f);
    lh::Boss& b = *bossTemplate().GetComponent<lh::Boss>();
    EXPECT_EQ(b.Target.get(), &base().gameObject());
    EXPECT_EQ(b._questManager.get(), &spawn());
    EXPECT_EQ(b.level, 1);
    EXPECT_EQ(levelLabel(), "0/10");
    EXPECT_FLOAT_EQ(spawn()._levelProgress->value(), 0.0f);
}

TEST_F(SpawnTest, KillThresholdsGrowByFifteenAndTheLabelRestartsAtZero) {
    launch();
    for (int i = 0; i < 9; ++i) killOne();
    EXPECT_EQ(levelLabel(), "9/10");
    EXPECT_FLOAT_EQ(spawn()._levelProgress->value(), 0.9f);
    killOne();
    EXPECT_EQ(player().GetLevel(), 2);
    EXPECT_EQ(levelLabel(), "0/25");
    EXPECT_EQ(spawn()._nextLevelCounter, 25);
    EXPECT_EQ(enemyTemplate().GetComponent<Enemy>()->level, 2);  // later clones are stronger

    for (int i = 0; i < 24; ++i) killOne();
    EXPECT_EQ(player().GetLevel(), 2);
    killOne();
    EXPECT_EQ(player().GetLevel(), 3);
    EXPECT_EQ(levelLabel(), "0/40");
    for (int i = 0; i < 40; ++i) killOne();
    EXPECT_EQ(player().GetLevel(), 4);
    EXPECT_EQ(levelLabel(), "0/55");

    // Every kill while the base stands counted once, paid 1 and raised the screen's count.
    EXPECT_EQ(wallet().GetMoney(), 75);
    EXPECT_EQ(GameUI::countUnit, 75);
}

TEST_F(SpawnTest, EveryFifthLevelUpBringsTheNextBossAndTheLastOneRepeats) {
    launch();
    report(KillsFor(4));
    EXPECT_TRUE(clones.empty());
    report(KillsFor(5) - KillsFor(4));
    auto first = clonesNamed("Boss1(Clone)");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].position, PointPosition(1));
    EXPECT_EQ(spawn()._bossBanner->triggerCount("show"), 1);
    // The clone took the level of the level-up that brought it: 100 x (1 + 6).
    EXPECT_EQ(w.findByName("Boss1(Clone)")->GetComponent<lh::Boss>()->_health, 700);

    report(KillsFor(9) - KillsFor(5));
    EXPECT_TRUE(clonesNamed("Boss2(Clone)").empty());
    report(KillsFor(10) - KillsFor(9));
    EXPECT_EQ(clonesNamed("Boss2(Clone)").size(), 1u);
    EXPECT_EQ(spawn()._bossBanner->triggerCount("show"), 2);

    // The list has two bosses: the third boss comes from its last template.
    report(KillsFor(15) - KillsFor(10));
    EXPECT_EQ(clonesNamed("Boss1(Clone)").size(), 1u);
    EXPECT_EQ(clonesNamed("Boss2(Clone)").size(), 2u);
    EXPECT_EQ(player().GetLevel(), 16);
}

TEST_F(SpawnTest, WithoutBossTemplatesTheBossLevelUpsPassQuietly) {
    setup.bosses = 0;
    launch();
    report(KillsFor(5));
    EXPECT_EQ(player().GetLevel(), 6);
    EXPECT_TRUE(clones.empty());
    EXPECT_EQ(spawn()._bossBanner->triggerCount("show"), 0);
}

// ---------------------------------------------------------------- slow mode

TEST_F(SpawnTest, SlowModeSlowsWalkersAndLaterClonesAndStretchesTheNextInterval) {
    launch();
    const double start = now();
    spawn().StartWaveGame();
    track();
    seconds(1.0);
    Enemy& walker = *w.findByName("Enemy1(Clone)")->GetComponent<Enemy>();
    EXPECT_FLOAT_EQ(agentOf(walker).speed(), 3.5f);

    spawn().SlowlyEnemy(true);
    EXPECT_FLOAT_EQ(agentOf(walker).speed(), 1.5f);
    EXPECT_EQ(spawn()._enenysLenght, 1);
    seconds(2.0 + 6.3 + 0.2);  // the wait begun at 0 still ends at 3; the next one lasts 6.3 s
    auto spawned = clonesNamed("Enemy1(Clone)");
    ASSERT_EQ(spawned.size(), 3u);
    EXPECT_NEAR(spawned[1].time - start, 3.0, 1e-6);
    EXPECT_NEAR(spawned[2].time - start, 9.3, 1e-6);
    Enemy& later = *w.FindObjectsOfType<Enemy>().back();
    for (Enemy* e : w.FindObjectsOfType<Enemy>()) EXPECT_FLOAT_EQ(agentOf(*e).speed(), 1.5f);

    spawn().SlowlyEnemy(false);
    for (Enemy* e : w.FindObjectsOfType<Enemy>()) EXPECT_FLOAT_EQ(agentOf(*e).speed(), 3.5f);
    EXPECT_FLOAT_EQ(agentOf(later).speed(), 3.5f);
    // Off at 9.5 s: the 6.3 s wait begun at 9.3 runs out at 15.6, then 3 s again.
    seconds(18.6 - 9.5 + 0.1);
    spawned = clonesNamed("Enemy1(Clone)");
    ASSERT_EQ(spawned.size(), 5u);
    EXPECT_NEAR(spawned[3].time - start, 15.6, 1e-6);
    EXPECT_NEAR(spawned[4].time - start, 18.6, 1e-6);
    EXPECT_FLOAT_EQ(agentOf(*w.FindObjectsOfType<Enemy>().back()).speed(), 3.5f);
}

TEST_F(SpawnTest, SlowModeLeavesBossesAndTutorialTemplatesAlone) {
    launch();
    spawn().StartTutorialWave();
    spawn().SlowlyEnemy(true);
    EXPECT_FLOAT_EQ(agentOf(*bossTemplate().GetComponent<lh::Boss>()).speed(), 3.5f);
    EXPECT_FLOAT_EQ(agentOf(*spawn().EnemyTutorial[0]->GetComponent<Enemy>()).speed(), 5.0f);
    // The live tutorial enemy is found like any other and slows down.
    Enemy& live = *w.findByName("Tutorial1(Clone)")->GetComponent<Enemy>();
    EXPECT_FLOAT_EQ(agentOf(live).speed(), 1.5f);
}

// ---------------------------------------------------------------- continue

TEST_F(SpawnTest, ContinueAtLevelSixResumesAtLevelSixWithZeroOfEightyFive) {
    RecordingStore rec;
    w.setService<Store>(&rec);
    launch();
    report(KillsFor(5));
    report(7);
    ASSERT_EQ(player().GetLevel(), 6);
    ASSERT_EQ(spawn()._nextLevelCounter, 85);
    rec.writes.clear();

    spawn().AdsPlayerContinue();
    EXPECT_EQ(rec.getInt(keys::kWaveLevelContinue), 5);
    EXPECT_EQ(rec.getInt(keys::kTempLevel), 6);
    EXPECT_EQ(rec.getInt(keys::kNextLevelCounter), 85);
    EXPECT_EQ(Spawn::ContinueCounter, 1);
    ASSERT_EQ(rec.writes.size(), 3u);
    for (const auto& [key, inTransaction] : rec.writes) EXPECT_TRUE(inTransaction) << key;

    frames(1);  // the reload happens at the end of this frame
    frames(1);  // the new scene's first frame
    EXPECT_EQ(player().GetLevel(), 6);
    EXPECT_EQ(levelLabel(), "0/85");
    EXPECT_EQ(spawn().CurrentCounter, 0);
    EXPECT_EQ(Spawn::ContinueCounter, 1);
    EXPECT_FALSE(rec.hasKey(keys::kWaveLevelContinue));
    EXPECT_FALSE(rec.hasKey(keys::kNextLevelCounter));
    EXPECT_EQ(menu().starts, 1);  // the spawner had the menu start the run
    EXPECT_EQ(enemyTemplate().GetComponent<Enemy>()->level, 6);
}

TEST_F(SpawnTest, ContinueAfterDefeatClonesTheFirstEnemyOneIntervalLater) {
    launch();
    player().level = 4;
    Spawn::isStop = true;  // the base fell
    spawn().AdsPlayerContinue();
    frames(1);
    const double sceneStart = now();
    clones.clear();
    frames(1);
    EXPECT_TRUE(clones.empty());
    seconds(3.0);
    auto spawned = clonesNamed("Enemy1(Clone)");
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_NEAR(spawned[0].time - sceneStart, 3.0, 1.5 * kDt);
    EXPECT_EQ(spawned[0].position, PointPosition(1));
    EXPECT_EQ(player().GetLevel(), 4);
}

// isStop is clear at the continue's scene start, as at the launch after an app killed between the
// hand-over and its reload (a new app run clears it): the routine's first pass clones at once, and that
// first group is wired like every later one: its level, the base, the wallet and the spawner.
TEST_F(SpawnTest, AContinueWithTheWavesRunningClonesItsFirstGroupWired) {
    launch();
    player().level = 4;
    spawn().AdsPlayerContinue();
    frames(2);
    ASSERT_EQ(clones.size(), 1u);
    GameObject* first = w.findByName("Enemy1(Clone)");
    ASSERT_NE(first, nullptr);
    Enemy& e = *first->GetComponent<Enemy>();
    EXPECT_EQ(e.level, player().GetLevel());
    EXPECT_GE(e.level, 1);
    EXPECT_EQ(e.Target.get(), &base().gameObject());
    EXPECT_EQ(e._wallet.get(), &wallet());
    EXPECT_EQ(e._questManager.get(), &spawn());
    const int money = wallet().GetMoney();
    const int counted = spawn().CurrentCounter;
    e.TakeDamage(100000);
    frames(1);
    EXPECT_TRUE(e.isdead);
    EXPECT_GT(wallet().GetMoney(), money);
    EXPECT_EQ(spawn().CurrentCounter, counted + 1);
}

// ---------------------------------------------------------------- tutorial

TEST_F(SpawnTest, TutorialWavesCloneThreeAtPointOneAndAdvanceTheTutorialAfterTheirDelay) {
    launch();
    const double delays[] = {14.0, 15.0, 1.0};
    for (int wave = 0; wave < 3; ++wave) {
        clones.clear();
        tutorial().nextTimes.clear();
        const double start = now();
        spawn().StartTutorialWave();
        track();
        seconds(2.0);
        const std::string name = "Tutorial" + std::to_string(wave + 1) + "(Clone)";
        auto spawned = clonesNamed(name);
        ASSERT_EQ(spawned.size(), 3u) << "wave " << wave;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(spawned[i].time - start, i, 1e-6);
            EXPECT_EQ(spawned[i].position, PointPosition(1));
        }
        EXPECT_FLOAT_EQ(agentOf(*w.findByName(name)->GetComponent<Enemy>()).speed(), 5.0f);
        seconds(delays[wave]);
        ASSERT_EQ(tutorial().nextTimes.size(), 1u) << "wave " << wave;
        EXPECT_NEAR(tutorial().nextTimes[0] - start, 2.0 + delays[wave], 1e-6) << "wave " << wave;
        EXPECT_EQ(clones.size(), 3u);  // the routine ended one wait after the third clone
    }
    // A fourth call has no template left and does nothing.
    clones.clear();
    spawn().StartTutorialWave();
    seconds(20.0);
    EXPECT_TRUE(clones.empty());
    EXPECT_EQ(spawn().tutotialWave, 3);
}

// ---------------------------------------------------------------- scene data

TEST_F(SpawnTest, SceneCheckWantsTwoPointsAndAnEnemyTemplate) {
    launch();
    Spawn& s = spawn();
    EXPECT_EQ(Spawn::ValidateScene(s), "");
    Spawn onePoint(s);
    onePoint._points.resize(1);
    EXPECT_NE(Spawn::ValidateScene(onePoint).find("two spawn points"), std::string::npos);
    Spawn noEnemies(s);
    noEnemies.Enemys.clear();
    EXPECT_NE(Spawn::ValidateScene(noEnemies).find("enemy template"), std::string::npos);
    Spawn hole(s);
    hole.Boss.push_back(nullptr);
    EXPECT_EQ(Spawn::ValidateScene(hole), "Boss/2 names no template");
}

TEST_F(SpawnTest, ADamagedSavedThresholdFallsBackToTen) {
    store.setInt(keys::kNextLevelCounter, 0);
    launch();
    EXPECT_EQ(levelLabel(), "0/10");
    EXPECT_FALSE(store.hasKey(keys::kNextLevelCounter));
}

}  // namespace battle_test
