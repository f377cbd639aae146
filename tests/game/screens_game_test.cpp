// The game screen on the default scene: the starting capital, the game counter, mute across reloads and
// app runs, pause under the double-speed bonus, the defeat window, restarts and their reports, the
// render resolution and the listeners a reload must not pile up.
#include "game/defenders/warriors_core_upgrade.h"
#include "game/screens_fixture.h"

namespace screens_test {

namespace {
const std::string kTopBar = kGame + "/TopBar";
}

// ---------------------------------------------------------------- starting capital and game counter

TEST_F(ScreensTest, TheStartingCapitalIsPaidOnceTheTutorialIsOverAndOnlyOnce) {
    launch();  // the tutorial is not over: nothing is paid
    EXPECT_EQ(wallet().GetMoney(), 0);
    EXPECT_FALSE(store.hasKey(keys::kFirstStart));

    store.setInt(keys::kTutorialUI, 1);
    launch();
    EXPECT_EQ(wallet().GetMoney(), 2000);
    EXPECT_EQ(wallet().GetGems(), 10);
    EXPECT_EQ(store.getInt(keys::kFirstStart), 1);
    EXPECT_EQ(text(kTopBar + "/MoneyValue").text, "2000");
    EXPECT_EQ(text(kTopBar + "/GemsValue").text, "10");

    reload();
    EXPECT_EQ(wallet().GetMoney(), 2000);
    launch();
    EXPECT_EQ(wallet().GetMoney(), 2000);
    EXPECT_EQ(wallet().GetGems(), 10);
}

TEST_F(ScreensTest, AFreshInstallationCountsOneGameAndTheFirstNewRunMakesItTwo) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    EXPECT_EQ(GameUI::gameCouner, 1);
    EXPECT_FALSE(store.hasKey(keys::kGameCounter));
    startRun();
    EXPECT_EQ(GameUI::gameCouner, 2);
    EXPECT_EQ(store.getInt(keys::kGameCounter), 2);
    launch();
    EXPECT_EQ(GameUI::gameCouner, 2);
}

// ---------------------------------------------------------------- sound

TEST_F(ScreensTest, MuteIsSavedAndSurvivesReloadsAndRelaunchesWithoutTheToggleUnmuting) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    startRun();
    const std::string toggle = kGame + "/SoundToggle";
    press(toggle);
    EXPECT_EQ(GameUI::_soundCheck, 1);
    EXPECT_EQ(store.getInt(keys::kSoundCheck), 1);
    EXPECT_FLOAT_EQ(run->audio.volume(), 0.0f);
    EXPECT_FALSE(object(toggle)->GetComponent<Toggle>()->isOn());

    reload();  // the volume is the platform's and stays; the new toggle must show it without unmuting
    EXPECT_FLOAT_EQ(run->audio.volume(), 0.0f);
    EXPECT_FALSE(object(toggle)->GetComponent<Toggle>()->isOn());
    EXPECT_EQ(GameUI::_soundCheck, 1);

    launch();  // a new app run starts at full volume; the saved setting mutes it at scene start
    EXPECT_FLOAT_EQ(run->audio.volume(), 0.0f);
    EXPECT_FALSE(object(toggle)->GetComponent<Toggle>()->isOn());
    EXPECT_EQ(store.getInt(keys::kSoundCheck), 1);

    startRun();
    press(toggle);
    EXPECT_FLOAT_EQ(run->audio.volume(), 1.0f);
    EXPECT_EQ(store.getInt(keys::kSoundCheck), 0);
    EXPECT_TRUE(object(toggle)->GetComponent<Toggle>()->isOn());
}

// ---------------------------------------------------------------- pause and defeat

TEST_F(ScreensTest, PauseUnderTheDoubleSpeedBonusStopsTheGameAndResumesAtDoubleSpeed) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    startRun();
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);

    press(kGame + "/TopBar/PauseButton");
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(shown(kPauseWindow));
    EXPECT_TRUE(screen()._isPause);
    const double gameTime = w->time().time;
    frames(30);
    EXPECT_DOUBLE_EQ(w->time().time, gameTime);

    press(kPauseWindow + "/Panel/ResumeButton");
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
    EXPECT_FALSE(shown(kPauseWindow));
    EXPECT_FALSE(screen()._isPause);
}

TEST_F(ScreensTest, TheDefeatWindowShowsTheLevelAndTheKillsAndEndsTheDoubleSpeed) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    startRun();
    for (int i = 0; i < 3; ++i) player().SetLevel();  // level 4
    GameUI::countUnit = 12;
    frames(1);
    EXPECT_EQ(text(kGame + "/Kills").text, "12 KILLS");
    EXPECT_EQ(text(kTopBar + "/LevelValue").text, "4");
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    ASSERT_FALSE(shown(kDeadWindow));

    ASSERT_TRUE(World::callOp(screen(), "PlayerDeath"));  // as the base calls it, by name
    EXPECT_TRUE(shown(kDeadWindow));
    EXPECT_EQ(text(kDeadWindow + "/Panel/LevelReached").text, "Level 4");
    EXPECT_EQ(text(kDeadWindow + "/Panel/Kills").text, "12 KILLS");
    EXPECT_FLOAT_EQ(AdsButton::TimeScaleValue, 1.0f);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    // The running time goes on after the fall.
    const float timer = screen()._gameTimer;
    frames(60);
    EXPECT_NEAR(screen()._gameTimer - timer, 1.0f, 1e-3f);
}

// Where the player stands: the menu shows the wallet and the cheapest permanent buy, kept up as money comes
// in before START (collected offline earnings); the defeat window shows what the run paid in, not what was
// there before it nor what it spent, and the buy to make next.
TEST_F(ScreensTest, TheMenuAndTheDefeatWindowSayWhatTheWalletHoldsAndWhatToBuyNext) {
    store.setInt(keys::kTutorialUI, 1);
    store.setInt(keys::kFirstStart, 1);
    store.setInt(keys::kMoney, 15);
    store.setInt(keys::kGems, 7);
    launch();
    const std::string menu = "Canvas/MenuScreen";
    EXPECT_EQ(text(menu + "/Wallet/Money").text, "15");
    EXPECT_EQ(text(menu + "/Wallet/Gems").text, "7");
    EXPECT_EQ(text(menu + "/NextBuy").text, "Next: LEFT SQUAD UPGRADE for 20 coins (5 more)");
    EXPECT_EQ(text(menu + "/Affordable").text, "You can afford 0 of 9 upgrades");
    wallet().SetMoney(85);  // earnings collected on the menu
    EXPECT_EQ(text(menu + "/Wallet/Money").text, "100");
    EXPECT_EQ(text(menu + "/NextBuy").text, "Next: LEFT SQUAD UPGRADE for 20 coins");
    // Both squads (20 each), the artillery's damage (80) and the turret guns (100); not the rest (110 and
    // up).
    EXPECT_EQ(text(menu + "/Affordable").text, "You can afford 4 of 9 upgrades");

    startRun();
    // The left squad's research runs: the right one is the next buy.
    w->FindObjectsOfType<WarriorsCoreUpgrade>(true).at(0)->Upgrade();
    wallet().SetMoney(30);  // kills
    wallet().SetMoney(-100);
    wallet().SetMoney(12);
    ASSERT_TRUE(World::callOp(screen(), "PlayerDeath"));
    EXPECT_EQ(text(kDeadWindow + "/Panel/Earned").text, "+42 COINS");
    EXPECT_EQ(text(kDeadWindow + "/Panel/NextBuy").text, "Next: RIGHT SQUAD UPGRADE for 20 coins");
}

// The label is rebuilt only when its value moves, yet must read as if written every frame.
TEST_F(ScreensTest, TheKillsLabelShowsTheCountInEveryFrameWhoeverWroteItLast) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    Text& kills = text(kGame + "/Kills");
    kills.text = "stale";
    startRun();
    frames(1);
    EXPECT_EQ(kills.text, "0 KILLS");
    GameUI::countUnit = 7;
    frames(1);
    EXPECT_EQ(kills.text, "7 KILLS");
    for (const char* other : {"", "7 KILLS ", "7 kills", "8 KILLS"}) {
        kills.text = other;
        frames(1);
        EXPECT_EQ(kills.text, "7 KILLS") << '"' << other << '"';
    }
    GameUI::countUnit = 0;
    frames(1);
    EXPECT_EQ(kills.text, "0 KILLS");
}

// ---------------------------------------------------------------- restart

TEST_F(ScreensTest, ARestartReportsLoseFromTheDefeatWindowAndRestartOtherwiseThenReloads) {
    struct Case {
        int place;
        const char* result;
    };
    for (Case c : {Case{1, "lose"}, Case{7, "lose"}, Case{0, "restart"}, Case{-2, "restart"}}) {
        SCOPED_TRACE(c.place);
        store.setInt(keys::kTutorialUI, 1);
        launch();
        startRun();
        const int loads = w->sceneLoads();
        screen().RestartGame(c.place);
        auto finishes = eventsNamed("level_finish");
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0]["params"]["result"], c.result);
        frames(1);
        EXPECT_EQ(w->sceneLoads(), loads + 1);
        EXPECT_TRUE(shown(kMenu));  // a fresh run begins at the menu
        EXPECT_FALSE(store.hasKey(keys::kWaveLevelContinue));
    }
}

TEST_F(ScreensTest, TheRestartButtonsOfBothWindowsReportTheirPlaceAndTheRunsFigures) {
    store.setInt(keys::kTutorialUI, 1);
    store.setInt(keys::kGameCounter, 11);
    launch();
    startRun();  // game 12
    screen()._gameTimer = 83.6f;
    player().level = 65;
    Spawn::ContinueCounter = 2;
    ASSERT_TRUE(World::callOp(screen(), "PlayerDeath"));
    frames(1);
    press(kDeadWindow + "/Panel/RestartButton");
    auto finishes = eventsNamed("level_finish");
    ASSERT_EQ(finishes.size(), 1u);
    const auto& p = finishes[0]["params"];
    EXPECT_EQ(p["level_type"], "normal");
    EXPECT_EQ(p["level_number"], "65");
    EXPECT_EQ(p["result"], "lose");
    EXPECT_EQ(p["level_count"], "12");
    EXPECT_EQ(p["level_loop"], 2);
    EXPECT_EQ(p["time"], "84");
    EXPECT_EQ(p["continue"], "2");

    frames(1);
    startRun();
    press(kGame + "/TopBar/PauseButton");
    press(kPauseWindow + "/Panel/RestartButton");
    finishes = eventsNamed("level_finish");
    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_EQ(finishes[1]["params"]["result"], "restart");
    EXPECT_EQ(finishes[1]["params"]["level_count"], "13");
    // The pause window set the time scale to 0; the restart returns it before the reload.
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

// ---------------------------------------------------------------- resolution and listeners

TEST_F(ScreensTest, TheRenderResolutionFollowsTheScreensWidthClassAtItsAspect) {
    struct Case {
        int w, h;
        glm::ivec2 res;
    };
    for (Case c : {Case{1080, 2340, {1280, 2773}}, Case{720, 1280, {1280, 2275}},
                   Case{1440, 3200, {1400, 3111}}, Case{1700, 2000, {1700, 2000}},
                   Case{2047, 2047, {1700, 1700}}, Case{2560, 1600, {2048, 1280}}, Case{0, 2340, {0, 0}}})
        EXPECT_EQ(GameUI::RenderResolutionFor(c.w, c.h), c.res) << c.w << "x" << c.h;
    // So tall a screen would overflow the height: the height stops at the largest there is.
    EXPECT_EQ(GameUI::RenderResolutionFor(1, 2'000'000'000).y, std::numeric_limits<int>::max());

    launch();
    EXPECT_EQ(run->screen.renderResolution(), glm::ivec2(1280, 2773));
    EXPECT_TRUE(run->screen.fullScreen());
    EXPECT_FLOAT_EQ(screen().resWidth, 1080.0f);
}

TEST_F(ScreensTest, AReloadLeavesAsManyListenersAsTheFirstLoadAndTheLabelsFollowTheWallet) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    const size_t money = wallet().MoneyChange.listenerCount();
    const size_t gems = wallet().GemsChange.listenerCount();
    const size_t level = player().LevelChange.listenerCount();
    ASSERT_GE(money, 1u);
    for (int i = 0; i < 3; ++i) reload();
    EXPECT_EQ(wallet().MoneyChange.listenerCount(), money);
    EXPECT_EQ(wallet().GemsChange.listenerCount(), gems);
    EXPECT_EQ(player().LevelChange.listenerCount(), level);

    wallet().SetMoney(-500);
    wallet().SetGems(3);
    EXPECT_EQ(text(kTopBar + "/MoneyValue").text, "1500");
    EXPECT_EQ(text(kTopBar + "/GemsValue").text, "13");
    player().SetLevel();
    EXPECT_EQ(text(kTopBar + "/LevelValue").text, "2");
}

}  // namespace screens_test
