// The level-table director in a scene of its own (no spawner): group timing across waves and levels, the
// boss of a level, spawn points in turn, levels held open, the base's fall, random rows past the table's
// end, the continue hand-over and the scene checks of its table.
#include <algorithm>
#include <set>

#include "game/battle_fixture.h"
#include "platform/input/input.h"

namespace battle_test {

class DirectorTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        setup.spawner = false;
        setup.director = true;
        setup.points = 3;
    }
    // Starts a run the way the menu does: the run flag is set before the director's first frame.
    void startRun() {
        w.loadSceneNow(0);
        MenuUI::IsGame = true;
        frames(1);
    }
    // Times (from the first group) and point indices of every group sent so far.
    struct Group {
        std::string name;
        double at;
        int point;
    };
    std::vector<Group> groups(double first) {
        track();
        std::vector<Group> out;
        for (const CloneSeen& c : clones) {
            if (c.name.find("Boss") != std::string::npos) continue;
            int point = -1;
            for (int i = 0; i < setup.points; ++i)
                if (c.position == PointPosition(i)) point = i;
            out.push_back({c.name, c.time - first, point});
        }
        return out;
    }
};

// ---------------------------------------------------------------- timing

TEST_F(DirectorTest, ALevelOfTwoWavesSendsSixGroupsThreeSecondsApartAndRisesOnTheNextFrame) {
    table = {{1, 0}, {2, 0}, {1, 0}};  // the player starts at level 1: row 1
    startRun();
    const double first = now();
    std::vector<std::pair<double, int>> levels;  // (time from the first group, level) at every change
    int level = player().GetLevel();
    while (now() - first < 18.5) {
        frames(1);
        if (player().GetLevel() != level) {
            level = player().GetLevel();
            levels.push_back({now() - first, level});
        }
    }
    auto sent = groups(first);
    ASSERT_EQ(sent.size(), 7u);
    const double times[] = {0, 3, 6, 9, 12, 15, 18};
    const char* names[] = {"Row1Wave0", "Row1Wave0", "Row1Wave0", "Row1Wave1",
                           "Row1Wave1", "Row1Wave1", "Row2Wave0"};
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_NEAR(sent[i].at, times[i], 1e-6) << "group " << i;
        EXPECT_EQ(sent[i].name, std::string(names[i]) + "(Clone)") << "group " << i;
    }
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0].first, 15.0 + kDt, 1e-6);
    EXPECT_EQ(levels[0].second, 2);
}

TEST_F(DirectorTest, GroupsGoRoundThreeSpawnPointsFromPointOne) {
    table = {{1, 0}, {3, 0}};
    startRun();
    seconds(20.0);
    auto sent = groups(0);
    ASSERT_GE(sent.size(), 6u);
    const int expected[] = {1, 2, 0, 1, 2, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(sent[i].point, expected[i]) << "group " << i;
}

TEST_F(DirectorTest, TheBossComesWithTheFirstGroupOfTheLastWaveAndOnlyOnceUntilReportedDead) {
    table = {{1, 0}, {3, 1}, {3, 1}, {3, 1}};
    startRun();
    const double first = now();
    seconds(25.0);  // row 1 complete, row 2 under way
    auto bosses = clonesNamed("Row1Boss(Clone)");
    ASSERT_EQ(bosses.size(), 1u);
    auto sent = groups(first);
    ASSERT_GE(sent.size(), 7u);
    EXPECT_NEAR(bosses[0].time - first, sent[6].at, 1e-6);  // with the seventh group: the first of wave 2
    EXPECT_EQ(bosses[0].position, PointPosition(sent[6].point));
    EXPECT_EQ(director()._tempBoos, 1);

    seconds(27.0);  // row 2 complete: its boss did not come, the first is still outstanding
    EXPECT_TRUE(clonesNamed("Row2Boss(Clone)").empty());
    EXPECT_EQ(player().GetLevel(), 3);

    director().BossDead();
    seconds(27.0);  // row 3: its last wave brings its boss
    EXPECT_EQ(clonesNamed("Row3Boss(Clone)").size(), 1u);
    // The director wired the boss templates of its rows to the base and the wallet.
    lh::Boss& b = *w.findByName("Row3Boss(Clone)")->GetComponent<lh::Boss>();
    EXPECT_EQ(b.Target.get(), &base().gameObject());
    EXPECT_EQ(b._wallet.get(), &wallet());
}

TEST_F(DirectorTest, TempCounerHoldsTheLevelOpenUntilTheCountIsBackToZero) {
    table = {{1, 0}, {1, 0}, {1, 0}};
    startRun();
    director().TempCouner(1);
    seconds(10.0);
    EXPECT_EQ(player().GetLevel(), 1);
    EXPECT_EQ(groups(0).size(), 3u);  // the level's groups went out; nothing more comes while it is held
    director().TempCouner(-1);
    frames(1);
    EXPECT_EQ(player().GetLevel(), 2);
    frames(1);
    EXPECT_EQ(groups(0).size(), 4u);  // its timer ran out long ago: the next level starts at once
}

TEST_F(DirectorTest, AfterTheBaseFallsTheWavesRunOutButTheLevelIsNotCleared) {
    table = {{1, 0}, {2, 0}};
    startRun();
    MainBuild::Isdead = true;
    seconds(30.0);
    EXPECT_EQ(groups(0).size(), 6u);
    EXPECT_EQ(player().GetLevel(), 1);
    EXPECT_EQ(director()._tempWave, 2);
}

TEST_F(DirectorTest, NothingIsSentOutsideARunOrWhileTheWinnerFlagIsSet) {
    table = {{1, 0}, {1, 0}};
    w.loadSceneNow(0);
    frames(1);
    seconds(5.0);
    EXPECT_TRUE(groups(0).empty());
    QuestManager::isWinner = true;
    MenuUI::IsGame = true;
    seconds(5.0);
    EXPECT_TRUE(groups(0).empty());
    QuestManager::isWinner = false;
    frames(1);
    EXPECT_EQ(groups(0).size(), 1u);
}

TEST_F(DirectorTest, EnemiesOfTheRowsAreWiredToTheBaseAndTheWalletOnly) {
    table = {{1, 0}, {1, 0}};
    startRun();
    Enemy& e = *w.findByName("Row1Wave0(Clone)")->GetComponent<Enemy>();
    EXPECT_EQ(e.Target.get(), &base().gameObject());
    EXPECT_EQ(e._wallet.get(), &wallet());
    EXPECT_EQ(e.SkeletDead.get(), director().deadParticles.get());
    EXPECT_FALSE(e._questManager);  // there is no spawner to report kills to
    e.TakeDamage(1000);
    EXPECT_EQ(wallet().GetMoney(), 1);
}

// ---------------------------------------------------------------- rows

TEST_F(DirectorTest, PastTheEndOfTheTableRowsAreDrawnFromFiftyFiveOnAtEveryClear) {
    table.assign(60, {1, 0});
    startRun();
    std::set<int> rows;
    player().level = 75;
    for (int i = 0; i < 60; ++i) {
        director().TestingWaveDeleteThisFunc();
        rows.insert(director()._waveLevel);
    }
    EXPECT_EQ(player().GetLevel(), 135);
    EXPECT_EQ(*rows.begin(), 55);
    EXPECT_EQ(*rows.rbegin(), 59);
    EXPECT_EQ(rows.size(), 5u);
}

TEST_F(DirectorTest, AShortTableReplaysItsLastRowInsteadOfDrawingFromNothing) {
    table = {{1, 0}, {1, 0}, {2, 0}};
    startRun();
    player().level = 10;
    director().CheckWaveLevel();
    EXPECT_EQ(director()._waveLevel, 2);
    director().TestingWaveDeleteThisFunc();
    EXPECT_EQ(director()._waveLevel, 2);
}

TEST_F(DirectorTest, TheDebugKeyClearsTheLevelAtOnce) {
    table = {{1, 0}, {2, 0}, {2, 0}};
    Input input;
    input.attach(w);
    startRun();
    input.keyDown("n");
    frames(1);
    EXPECT_EQ(player().GetLevel(), 2);
    EXPECT_EQ(director()._waveLevel, 2);
    EXPECT_EQ(director()._tempWave, 0);
    input.keyUp("n");
    frames(1);
    EXPECT_EQ(player().GetLevel(), 2);
    input.detach(w);
}

// ---------------------------------------------------------------- continue

TEST_F(DirectorTest, ContinueSavesTheRowAndTheLevelAndTheNextDirectorTakesTheRow) {
    table = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
    startRun();
    director().TestingWaveDeleteThisFunc();
    director().TestingWaveDeleteThisFunc();
    ASSERT_EQ(director()._waveLevel, 3);
    director().AdsPlayerContinue();
    EXPECT_EQ(store.getInt(keys::kWaveLevelContinue), 3);
    EXPECT_EQ(store.getInt(keys::kTempLevel), 3);
    EXPECT_EQ(QuestManager::ContinueCounter, 1);
    frames(2);  // reload at the end of the first, scene start in the second
    EXPECT_EQ(director()._waveLevel, 3);
    EXPECT_EQ(menu().starts, 1);
    EXPECT_FALSE(store.hasKey(keys::kWaveLevelContinue));
    EXPECT_EQ(QuestManager::ContinueCounter, 1);
}

TEST_F(DirectorTest, WithTheSpawnerInTheSceneTheRunIsStartedOnceAndTheRowComesFromTheLevel) {
    setup.spawner = true;
    table = {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
    store.setInt(keys::kWaveLevelContinue, 4);  // the spawner's continue: level 5 - 1
    startRun();
    EXPECT_EQ(menu().starts, 1);
    EXPECT_EQ(player().GetLevel(), 5);
    EXPECT_EQ(director()._waveLevel, 5);  // the spawner took the key first
    EXPECT_FALSE(store.hasKey(keys::kWaveLevelContinue));
}

// ---------------------------------------------------------------- scene checks

TEST_F(DirectorTest, SceneCheckRefusesTablesTheDirectorCannotPlay) {
    table.assign(56, {2, 1});
    startRun();
    const QuestManager& good = director();
    EXPECT_EQ(QuestManager::ValidateScene(good), "");

    struct Case {
        const char* what;
        std::function<void(QuestManager&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"no spawn point", [](QuestManager& q) { q._points.clear(); }, "at least one spawn point"},
        {"55 rows", [](QuestManager& q) { q._quest.resize(55); }, "more than 55 rows"},
        {"too few wave templates", [](QuestManager& q) { q._quest[7].WaveTemplates.resize(1); },
         "_quest/7/WaveTemplates needs at least Wave (2) entries"},
        {"an empty wave template", [](QuestManager& q) { q._quest[3].WaveTemplates[1] = nullptr; },
         "_quest/3/WaveTemplates/1 names no template"},
        {"a boss without template", [](QuestManager& q) { q._quest[9].BossTemplate = nullptr; },
         "_quest/9/BossTemplate is required"},
        {"a level without waves", [](QuestManager& q) { q._quest[0].Wave = 0; },
         "_quest/0/Wave must be at least 1"},
    };
    for (const Case& c : cases) {
        QuestManager broken(good);
        c.breakIt(broken);
        EXPECT_NE(QuestManager::ValidateScene(broken).find(c.expected), std::string::npos)
            << c.what << ": " << QuestManager::ValidateScene(broken);
    }
    // A boss template is not needed where the row has no boss.
    QuestManager noBoss(good);
    noBoss._quest[9].Boss = 0;
    noBoss._quest[9].BossTemplate = nullptr;
    EXPECT_EQ(QuestManager::ValidateScene(noBoss), "");
}

TEST_F(DirectorTest, AnEmptyTableSendsNothingAndBreaksNothing) {
    startRun();
    seconds(5.0);
    director().TestingWaveDeleteThisFunc();
    director().BossDead();
    frames(2);
    EXPECT_TRUE(groups(0).empty());
}

}  // namespace battle_test
