// Squad lines and the unit panel: groups in play, squad size, levels through researches on real time,
// their speed-ups, the continue hand-over of groups, and the research checkpoint across app runs and
// scene loads (restarts, a clock set back, time in the background).
#include <limits>

#include "game/counting_store.h"
#include "game/defenders_fixture.h"

namespace defenders_test {

// Runs a check when the scene-start steps of the controllers before it are done.
class StartProbe : public Component {
    LH_COMPONENT(StartProbe)
public:
    std::function<void()> onStart;
    void OnStart() override {
        if (onStart) onStart();
    }
};

class SquadTest : public DefendersTest {
protected:
    void SetUp() override {
        DefendersTest::SetUp();
        scene = [this](World& world) {
            basics(world);
            WarriorsCoreUpgrade& l0 = line(world, 0, setup);
            LineSetup second = setup;
            second.firstUnitId = 12;
            WarriorsCoreUpgrade& l1 = line(world, 1, second);
            GameObject& panel = world.createObject("AddWarriors");
            auto* add = panel.AddComponent<AddWarriors>();
            add->warriors = {&l0, &l1};
            add->_warriorsWrapperLine = {&world.createObject("Panel0", &panel),
                                         &world.createObject("Panel1", &panel)};
            add->_mainWarriorButtonsWrapper = &world.createObject("BuyPanel", &panel);
            add->warriorsDisplayLevel = label(world, "SquadLevel", panel);
            add->_squadContainsDIsplayText = label(world, "SquadSize", panel);
            add->adsButton = world.createObject("AdsButton", &panel).AddComponent<Button>();
            add->_buttonCostImages = {world.createObject("Cost", &panel).AddComponent<Image>()};
            add->_buttonCostText = label(world, "CostText", panel);
        };
    }
    WarriorsCoreUpgrade& l(int i) { return *w->FindObjectsOfType<WarriorsCoreUpgrade>(true).at(i); }
    AddWarriors& panel() { return single<AddWarriors>(); }
    std::string text(const Ref<Text>& t) { return t->text; }
    // The free 5 s research, run to its end.
    void freeLevel(int line) {
        l(line).AdsUpgrade();
        seconds(5.1);
        ASSERT_EQ(l(line)._isprocess, 0);
    }
    // Which group gained an own level with the last finished level.
    int groupRaised(int line, std::vector<int>& before) {
        int raised = -1;
        for (int g = 0; g <= 5; ++g) {
            int lvl = unitsOf(l(line), g).front()->warriorLevel;
            if (lvl != before[static_cast<size_t>(g)]) raised = g;
            before[static_cast<size_t>(g)] = lvl;
        }
        return raised;
    }

    LineSetup setup;
};

TEST_F(SquadTest, AFreshGameShowsLevelOneAndGroupZeroInPlay) {
    launch();
    WarriorsCoreUpgrade& a = l(0);
    EXPECT_EQ(text(a.levelDisplayText), "1");
    EXPECT_EQ(text(a.attackDisplayText), "10");
    EXPECT_EQ(text(a.attackNextLevelDisplayText), "+2");
    EXPECT_EQ(text(a.armorNextLevelDisplayText), "+3");
    EXPECT_EQ(text(a.priceDisplayText), "100");
    EXPECT_EQ(a.counter, 1);
    EXPECT_EQ(unitsInPlay(a), 2);
    for (WarriorAttack_1* u : unitsOf(a, 0)) {
        EXPECT_FLOAT_EQ(u->_health, 21.0f);
        EXPECT_EQ(u->_attack, 10);
        EXPECT_FLOAT_EQ(u->_attackTimer, 1.0f);
        EXPECT_TRUE(u->_warriorsUpgrades->activeSelf());
    }
    for (WarriorAttack_1* u : unitsOf(a, 1)) EXPECT_FALSE(u->_warriorsUpgrades->activeSelf());
    EXPECT_TRUE(a.progressObjects[0]->activeSelf());
    EXPECT_FALSE(a.progressObjects[1]->activeSelf());
}

TEST_F(SquadTest, LevelsRaiseTheGroupsInTheOrderOneToFiveThenZero) {
    launch();
    std::vector<int> before(6, 0);
    std::vector<int> order;
    for (int i = 0; i < 8; ++i) {
        freeLevel(0);
        order.push_back(groupRaised(0, before));
        if (i == 4) {
            EXPECT_EQ(l(0).cycleCounter, 1);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));
    EXPECT_EQ(l(0).currentLevel, 8);
    EXPECT_EQ(l(0)._unitArmor, 24);
    EXPECT_EQ(store.getInt("currentLevel0"), 8);
    EXPECT_EQ(store.getInt("_unitArmor0"), 24);
    EXPECT_EQ(store.getInt("counter0"), 3);
    EXPECT_EQ(store.getInt("cycleCounter0"), 1);
    EXPECT_FALSE(store.hasKey("_saveCurrentTimer0"));
    EXPECT_EQ(l(1).currentLevel, 0);  // the other line is its own
    // A new app run goes on from the saved counter.
    launch();
    freeLevel(0);
    EXPECT_EQ(groupRaised(0, before), 3);
}

TEST_F(SquadTest, AtTheTopLevelTheIdleGroupOffersNothingAndStaysHidden) {
    store.setInt("currentLevel0", WarriorsCoreUpgrade::kTopLevel);
    launch();
    EXPECT_TRUE(l(0).progressObjects[0]->activeSelf());  // one research left
    freeLevel(0);
    ASSERT_EQ(l(0).currentLevel, WarriorsCoreUpgrade::kTopLevel + 1);
    EXPECT_EQ(text(l(0).levelDisplayText), "60");
    // Neither the paid nor the free research would start: their buttons are not offered.
    EXPECT_FALSE(l(0).progressObjects[0]->activeSelf());
    EXPECT_FALSE(l(0).progressObjects[1]->activeSelf());
    l(0).AdsUpgrade();
    EXPECT_EQ(l(0)._isprocess, 0);
    EXPECT_TRUE(l(1).progressObjects[0]->activeSelf());  // the other line still rises
    launch();
    EXPECT_FALSE(l(0).progressObjects[0]->activeSelf());
    EXPECT_FALSE(l(0).progressObjects[1]->activeSelf());
}

TEST_F(SquadTest, ThePaidResearchChargesRunsOnRealTimeAndRevivesTheLine) {
    setup.researchTime = 3600.0f;
    launch();
    WarriorsCoreUpgrade& a = l(0);
    wallet().SetMoney(99);
    a.Upgrade();
    EXPECT_EQ(a._isprocess, 0);  // 99 < 100
    EXPECT_EQ(a.priceDisplayText->color.a, 80.0f / 255.0f);
    wallet().SetMoney(1);
    EXPECT_EQ(a.priceDisplayText->color.a, 1.0f);
    a.Upgrade();
    EXPECT_EQ(wallet().GetMoney(), 0);
    EXPECT_EQ(a._isprocess, 1);
    EXPECT_TRUE(a.isActive);
    EXPECT_EQ(store.getInt("_isprocessWarrior0"), 1);
    EXPECT_FLOAT_EQ(store.getFloat("timerWarior0"), 3600.0f);
    EXPECT_FLOAT_EQ(store.getFloat("_saveCurrentTimer0"), 3600.0f);
    EXPECT_FALSE(a.progressObjects[0]->activeSelf());
    EXPECT_TRUE(a.progressObjects[1]->activeSelf());
    wallet().SetMoney(1000);
    a.Upgrade();  // busy
    EXPECT_EQ(wallet().GetMoney(), 1000);

    // Research runs on real time: double game speed does not hurry it, a stopped game does not stop it.
    world().time().timeScale = 0.0f;
    frames(1);
    world().time().timeScale = 2.0f;
    frames(59);
    EXPECT_NEAR(a._timer, 3599.0f, 0.01);
    EXPECT_NEAR(a.researchProgressDisplay->value(), 1.0f / 3600.0f, 1e-6);

    for (WarriorAttack_1* u : unitsOf(a, 0)) u->TakeDamage(1000);
    a._timer = 0.0f;
    frames(1);
    EXPECT_EQ(a.currentLevel, 1);
    EXPECT_FALSE(a.isActive);
    EXPECT_EQ(store.getInt("_isprocessWarrior0"), 0);
    for (WarriorAttack_1* u : unitsOf(a, 0)) {
        EXPECT_FALSE(u->isdead);
        EXPECT_FLOAT_EQ(u->_health, 21.0f);
        EXPECT_EQ(u->_attack, 12);
    }
    EXPECT_EQ(text(a.levelDisplayText), "2");
    EXPECT_EQ(text(a.healthDisplayText), "3");
}

TEST_F(SquadTest, TheTimerLabelCountsHoursMinutesAndSeconds) {
    for (auto [t, shown] :
         {std::pair{3600.0f, "1:00:00"}, std::pair{59.5f, "0:00:59"}, std::pair{3661.9f, "1:01:01"},
          std::pair{36000.0f, "10:00:00"}, std::pair{0.0f, "0:00:00"}})
        EXPECT_EQ(ResearchTimerText(t), shown) << t;
    setup.researchTime = 3600.0f + 1.0f / 60.0f;
    launch();
    wallet().SetMoney(100);
    l(0).Upgrade();
    frames(1);
    EXPECT_EQ(text(l(0).timerDisplayText), "1:00:00");
}

// A save no game wrote: a remaining time or a length beyond the research, or no number at all, reads within
// the research that runs (the table's 60 s), and the label never shows a time the research cannot have.
TEST_F(SquadTest, ASavedResearchTimeOutOfRangeReadsWithinTheRunningResearch) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float timer, length;
        float takenTimer;
        const char* shown;
    };
    // The launch runs one frame of the research.
    for (const Case& c : {Case{3.4e38f, 3.4e38f, 60.0f, "0:00:59"}, Case{inf, inf, 60.0f, "0:00:59"},
                          Case{30.0f, -inf, 30.0f, "0:00:29"}, Case{-inf, nan, 0.0f, "0:00:00"},
                          Case{nan, 60.0f, 0.0f, "0:00:00"}}) {
        SCOPED_TRACE(c.timer);
        store.setInt("_isprocessWarrior0", 1);
        store.setFloat("timerWarior0", c.timer);
        store.setFloat("_saveCurrentTimer0", c.length);
        launch();
        EXPECT_NEAR(l(0)._timer, c.takenTimer, 1.0f / 60.0f + 1e-4f);
        EXPECT_GE(l(0)._saveCurrentTimer, 0.0f);
        EXPECT_LE(l(0)._saveCurrentTimer, 60.0f);
        EXPECT_EQ(text(l(0).timerDisplayText), c.shown);
        const float progress = l(0).researchProgressDisplay->value();
        EXPECT_TRUE(progress >= 0.0f && progress <= 1.0f) << progress;
        quit();
    }
    for (auto [t, shown] : {std::pair{3.4e38f, "277777777:46:40"}, std::pair{inf, "277777777:46:40"},
                            std::pair{nan, "0:00:00"}, std::pair{-inf, "0:00:00"}})
        EXPECT_EQ(ResearchTimerText(t), shown) << t;
}

TEST_F(SquadTest, GemsFinishTheResearchOnceAndOnlyWhileItRuns) {
    launch();
    WarriorsCoreUpgrade& a = l(0);
    wallet().SetGems(20);
    a.GemUpgradeProcess();  // nothing runs
    EXPECT_EQ(wallet().GetGems(), 20);
    wallet().SetMoney(100);
    a.Upgrade();
    wallet().SetGems(-16);  // 4 gems, the price is 5
    a.GemUpgradeProcess();
    EXPECT_EQ(wallet().GetGems(), 4);
    EXPECT_FLOAT_EQ(a._timer, 60.0f);
    wallet().SetGems(1);
    a.GemUpgradeProcess();
    EXPECT_EQ(wallet().GetGems(), 0);
    EXPECT_FLOAT_EQ(a._timer, 0.1f);
    wallet().SetGems(5);
    a.GemUpgradeProcess();  // already set to finish: no second payment
    EXPECT_EQ(wallet().GetGems(), 5);
    seconds(0.1);
    EXPECT_EQ(a.currentLevel, 0);
    frames(2);
    EXPECT_EQ(a.currentLevel, 1);

    // The finish is stored with its payment: an app killed right after it comes back to a research that
    // ends, not to the old one with the gems gone.
    wallet().SetMoney(200);
    wallet().SetGems(10);
    l(0).Upgrade();
    l(0).GemUpgradeProcess();
    EXPECT_EQ(wallet().GetGems(), 15 - 6);
    kill();
    launch();
    EXPECT_EQ(wallet().GetGems(), 15 - 6);
    frames(7);
    EXPECT_EQ(l(0).currentLevel, 2);
}

// The payment and the finish are one change of the save: no kill between two writes can keep the gems
// paid and the research at its full time.
TEST_F(SquadTest, TheGemFinishIsOneChangeOfTheSave) {
    game_test::CountingStore counting;
    runStore = &counting;
    counting.setInt("_money", 100);
    counting.setInt("_gems", 10);
    launch();
    l(0).Upgrade();
    counting.loneWrites = 0;
    const int batches = counting.batches;
    l(0).GemUpgradeProcess();
    EXPECT_EQ(counting.loneWrites, 0);
    EXPECT_EQ(counting.batches, batches + 1);
    EXPECT_EQ(counting.getInt("_gems"), 10 - 5);
    EXPECT_FLOAT_EQ(counting.getFloat("timerWarior0"), 0.1f);
}

TEST_F(SquadTest, TheAdCutTakesTheLastRowsTimeAndStoresIt) {
    setup.researchTime = 4000.0f;  // rows 4000 .. 4000 + 59 x 60 = 7540
    launch();
    WarriorsCoreUpgrade& a = l(0);
    a.AdsUpgrade();
    EXPECT_FLOAT_EQ(a._saveCurrentTimer, 5.0f);
    EXPECT_FALSE(a.isActive);
    a._timer = 8000.0f;
    a.AdsUpgradeProcess();
    EXPECT_FLOAT_EQ(a._timer, 460.0f);
    EXPECT_FLOAT_EQ(store.getFloat("timerWarior0"), 460.0f);
    a.AdsUpgradeProcess();
    frames(2);
    EXPECT_EQ(a.currentLevel, 1);
}

TEST_F(SquadTest, BuyingUnitsBringsGroupsAndGrowsTheSquads) {
    launch();
    AddWarriors& p = panel();
    wallet().SetMoney(499);
    p.AddUnit();
    EXPECT_EQ(wallet().GetMoney(), 499);
    EXPECT_EQ(p._buttonCostText->color.a, 80.0f / 255.0f);
    wallet().SetMoney(10000 - 499);
    for (int i = 1; i <= 6; ++i) {
        p.AddUnit();
        EXPECT_EQ(unitsInPlay(l(0)), 2 * std::min(i + 1, 6)) << i;
        for (const auto& u : l(0)._warriors) {
            if (u->warriorEnable > 0) {
                EXPECT_FLOAT_EQ(u->_health, 21.0f * (i + 1)) << i;
            }
        }
    }
    EXPECT_EQ(wallet().GetMoney(), 7000);
    EXPECT_EQ(l(0).HealthLevel, 6);
    EXPECT_EQ(store.getInt("HealthLevel0"), 6);
    EXPECT_EQ(text(p.warriorsDisplayLevel), "7");
    EXPECT_EQ(text(p._squadContainsDIsplayText), "1 squad contains - <color=#8FFF00>147</color> warriors");
    EXPECT_EQ(l(1).HealthLevel, 0);

    p.ActivateWarriorButtonsWrapper(1);
    EXPECT_FALSE(p._warriorsWrapperLine[0]->activeSelf());
    EXPECT_TRUE(p._warriorsWrapperLine[1]->activeSelf());
    EXPECT_TRUE(p._mainWarriorButtonsWrapper->activeSelf());
    p.AdsAddUnit();
    EXPECT_EQ(unitsInPlay(l(1)), 4);
    EXPECT_EQ(wallet().GetMoney(), 7000);
    p.ActivateWarriorButtonsWrapper(7);  // no such line: the selection stays
    EXPECT_EQ(p._lineId, 1);
    p.DiactivateUI();
    EXPECT_FALSE(p._mainWarriorButtonsWrapper->activeSelf());

    // A new scene puts only group 0 in play; the squad size stays.
    launch();
    EXPECT_EQ(unitsInPlay(l(0)), 2);
    EXPECT_FLOAT_EQ(unitsOf(l(0), 0).front()->_health, 147.0f);
}

TEST_F(SquadTest, TheAdButtonStopsAfterFivePurchasesOnTheLineInThisScene) {
    launch();
    AddWarriors& p = panel();
    wallet().SetMoney(500 * 3);
    for (int i = 0; i < 3; ++i) p.AddUnit();
    p.AdsAddUnit();
    EXPECT_TRUE(p.adsButton->enabled());
    p.AdsAddUnit();
    EXPECT_FALSE(p.adsButton->enabled());
    p.ActivateWarriorButtonsWrapper(1);
    EXPECT_TRUE(p.adsButton->enabled());  // the other line has its own count
    p.ActivateWarriorButtonsWrapper(0);
    EXPECT_FALSE(p.adsButton->enabled());
    reload();
    panel().ActivateWarriorButtonsWrapper(0);
    EXPECT_TRUE(panel().adsButton->enabled());
}

TEST_F(SquadTest, AContinueAfterSevenPurchasesBringsGroupsOneToFiveBack) {
    launch();
    for (int i = 0; i < 7; ++i) panel().AdsAddUnit();
    EXPECT_EQ(l(0).counterWarriorEnable, 6);
    l(0).SaveCounterWarriorsEnable();
    l(1).SaveCounterWarriorsEnable();
    EXPECT_EQ(store.getInt("counterWarriorEnable0"), 5);
    EXPECT_EQ(store.getInt("counterWarriorEnable1"), 0);
    reload();
    EXPECT_EQ(unitsInPlay(l(0)), 12);
    EXPECT_EQ(l(0).HealthLevel, 7);
    EXPECT_FLOAT_EQ(unitsOf(l(0), 5).front()->_health, 168.0f);
    EXPECT_EQ(unitsInPlay(l(1)), 2);
    EXPECT_FALSE(store.hasKey("counterWarriorEnable0"));
    EXPECT_FALSE(store.hasKey("counterWarriorEnable1"));
    // A damaged hand-over brings in no more than the five groups there are.
    store.setInt("counterWarriorEnable1", 1000000);
    reload();
    EXPECT_EQ(unitsInPlay(l(1)), 12);
}

// ---------------------------------------------------------------- restores and the checkpoint

TEST_F(SquadTest, TimeAwayOfTheFullLengthFinishesAtSceneStartAndLessFinishesInTheFirstFrame) {
    struct Case {
        double away;        // seconds the app was closed
        int levelAtStart;   // when the scene-start steps are done
        int levelAfterOne;  // after its first frame
    };
    auto inner = scene;
    int seenAtStart = -1;
    scene = [&](World& world) {
        inner(world);
        world.createObject("Probe").AddComponent<StartProbe>()->onStart = [&] {
            seenAtStart = l(0).currentLevel;
        };
    };
    // Research of 60 s played for 30 s before the quit: 30 s remain.
    for (Case c : {Case{60.0, 1, 1}, Case{45.0, 0, 1}, Case{20.0, 0, 0}}) {
        SCOPED_TRACE(c.away);
        store = MemoryStore();
        launch();
        wallet().SetMoney(100);
        l(0).Upgrade();
        seconds(30.0);
        quit();
        clock.advance(c.away);
        launch();
        EXPECT_EQ(seenAtStart, c.levelAtStart);
        EXPECT_EQ(l(0).currentLevel, c.levelAfterOne);
    }
}

TEST_F(SquadTest, AResearchEndsWhenItsRealTimeHasRunOutAcrossAQuitAndTwoContinues) {
    setup.researchTime = 100.0f;
    launch();
    seconds(3.0);
    wallet().SetMoney(100);
    l(0).Upgrade();
    l(1).AdsUpgrade();  // a second research runs beside it and is checkpointed with it
    seconds(20.5);      // 79.5 s remain
    quit();
    EXPECT_NEAR(store.getFloat("timerWarior0"), 79.5f, 0.01);
    clock.advance(30.0);  // 49.5 s remain
    launch();
    EXPECT_EQ(l(1).currentLevel, 1);  // 5 s: long done
    seconds(9.5);                     // 40 s remain
    reload();
    seconds(10.0);  // 30 s remain
    reload();
    // Real time since the start: 20.5 s, 30 s away, then the frames of this run (the launch's, 570, two
    // for each continue and 600).
    const double played = 20.5 + 30.0 + (1 + 570 + 2 + 600 + 2) / 60.0;
    EXPECT_NEAR(l(0)._timer, 100.0 - played, 0.02);
    const int left = static_cast<int>(std::ceil((100.0 - played) * 60.0));
    frames(left - 1);
    EXPECT_EQ(l(0).currentLevel, 0);
    frames(3);
    EXPECT_EQ(l(0).currentLevel, 1);
}

TEST_F(SquadTest, OnlyARunningFlagOfOneOnFileIsARunningResearch) {
    // A flag no game writes is none running: nothing restored, nothing finished, the idle group offered.
    store.setInt("_isprocessWarrior0", 2);
    store.setFloat("timerWarior0", 30.0f);
    store.setFloat("_saveCurrentTimer0", 60.0f);
    launch();
    EXPECT_EQ(l(0)._isprocess, 0);
    EXPECT_TRUE(l(0).progressObjects[0]->activeSelf());
    seconds(31.0);
    EXPECT_EQ(l(0).currentLevel, 0);
}

TEST_F(SquadTest, AClockSetBackDoesNotLengthenAResearch) {
    launch();
    wallet().SetMoney(100);
    l(0).Upgrade();
    seconds(10.0);
    quit();
    clock.advance(-3600.0);
    launch();
    EXPECT_LT(TimeLastSession::TotalSeconds(), -3000.0);
    EXPECT_NEAR(l(0)._timer, 50.0f - 1.0f / 60.0f, 2e-3);
}

TEST_F(SquadTest, TimeInTheBackgroundCountsForTheResearch) {
    launch();
    wallet().SetMoney(100);
    l(0).Upgrade();
    seconds(10.0);
    w->sendAppPause(true);
    clock.advance(40.0);
    w->sendAppPause(false);
    w->sendAppFocus(true);
    EXPECT_NEAR(l(0)._timer, 10.0f, 2e-3);
    EXPECT_NEAR(store.getFloat("timerWarior0"), 10.0f, 2e-3);
    reload();  // the continue right after takes off only its own two frames
    EXPECT_NEAR(l(0)._timer, 10.0f - 2.0f / 60.0f, 2e-3);
}

}  // namespace defenders_test
