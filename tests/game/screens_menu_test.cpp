// The menu on the default scene: the tutorial screen before the tutorial is done, the record, the start
// of a run and of a continue with their reports, the delayed music, the back key on every screen and the
// mute of every sound source.
#include "game/screens/sound_controls.h"
#include "game/screens_fixture.h"

namespace screens_test {

// ---------------------------------------------------------------- scene start

TEST_F(ScreensTest, BeforeTheTutorialIsDoneTheTutorialScreenShowsAndStartGameRunsTheTutorialWave) {
    addBattleIfMissing();
    launch();
    EXPECT_FALSE(shown(kMenu));
    EXPECT_TRUE(shown(kTutorial));
    EXPECT_FALSE(MenuUI::IsGame);

    // StartGame is called directly here, with no save key for the tutorial, so it has to pick the
    // tutorial wave by itself.
    menu().StartGame();
    EXPECT_TRUE(MenuUI::IsGame);
    auto starts = eventsNamed("level_start");
    // An assert rather than an expect, because starts[0] is read next and an empty list would be
    // indexed out of range.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["params"]["level_count"], "2");
    // The counter reads 1 before a first game and is raised before the report goes out, so the
    // event carries 2, as text.
    EXPECT_EQ(GameUI::gameCouner, 2);
    // The tutorial wave, not the endless one: its first enemy comes at spawn point 1.
    frames(1);
    EXPECT_GE(liveEnemies(), 1);
    EXPECT_EQ(w->FindObjectOfType<Spawn>()->tutorialCounter, 1);
    EXPECT_FALSE(shown(kGame));
    EXPECT_TRUE(shown(kTutorial));
    EXPECT_FALSE(shown(kMenu));
    // Neither the time scale nor the music is the menu's business during the tutorial.
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    // 0.5 is neither the normal speed of 1 nor the bonus speed of 2, so a StartGame that wrote
    // either one would show up in the check below.
    w->time().timeScale = 0.5f;
    menu().StartGame();
    EXPECT_FLOAT_EQ(timeScale(), 0.5f);
    // Back to full speed before the wait, so that a music delay counted in game time would run
    // down at its normal rate.
    w->time().timeScale = 1.0f;
    seconds(5);
    EXPECT_EQ(object("Music")->GetComponent<AudioSource>()->plays(), 0);
}

TEST_F(ScreensTest, TheMenuShowsTheRecordLevelThatPlayerDataLoadedAndKeepsTheDisplayOn) {
    // The keys go into the store before launch, because the scene start reads them; this one makes
    // the menu open instead of the tutorial screen.
    store.setInt(keys::kTutorialUI, 1);
    store.setInt(keys::kRecordLevel, 17);
    launch();
    EXPECT_TRUE(shown(kMenu));
    EXPECT_FALSE(shown(kTutorial));
    EXPECT_FALSE(shown(kGame));
    EXPECT_EQ(text(kMenu + "/RecordLevel").text, "17");
    EXPECT_EQ(run->screen.sleepTimeout, Screen::kNeverSleep);
    for (const Ref<Button>& b : menu()._buttons) EXPECT_TRUE(b->enabled());
    // The true argument counts buttons on inactive objects too, so the menu's list has to cover
    // the hidden screens and windows as well.
    EXPECT_EQ(menu()._buttons.size(), w->FindObjectsOfType<Button>(true).size());
}

// ---------------------------------------------------------------- starting a run

TEST_F(ScreensTest, TheStartButtonBeginsTheWavesShowsTheGameScreenAndReportsTheStart) {
    addBattleIfMissing();
    store.setInt(keys::kTutorialUI, 1);
    store.setInt(keys::kGameCounter, 11);
    launch();
    // Proves the field is empty before the run, so the enemy counted after one frame must come
    // from it.
    ASSERT_EQ(liveEnemies(), 0);
    startRun();
    EXPECT_TRUE(MenuUI::IsGame);
    EXPECT_TRUE(shown(kGame));
    EXPECT_FALSE(shown(kMenu));
    frames(1);
    EXPECT_GE(liveEnemies(), 1);

    auto starts = eventsNamed("level_start");
    ASSERT_EQ(starts.size(), 1u);
    // Comparing vectors pins the order of the parameters as well as their names.
    EXPECT_EQ(keysOf(starts[0]), (std::vector<std::string>{"level_type", "level_number", "level_count",
                                                           "level_loop", "level_random"}));
    EXPECT_EQ(starts[0]["params"]["level_number"], "1");
    EXPECT_EQ(starts[0]["params"]["level_count"], "12");  // the counter after this game
    EXPECT_EQ(starts[0]["params"]["level_loop"], 1);
}

TEST_F(ScreensTest, ANewRunAtLevelSixtyFiveReportsLoopTwoAndClearsTheContinueCount) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    player().level = 65;
    // Any count other than 0 would do; it makes the reset by a new run visible.
    Spawn::ContinueCounter = 3;
    menu().StartGame();
    EXPECT_EQ(Spawn::ContinueCounter, 0);
    EXPECT_EQ(player().levelLoop, 2);
    auto starts = eventsNamed("level_start");
    ASSERT_EQ(starts.size(), 1u);
    const auto& p = starts[0]["params"];
    EXPECT_EQ(p["level_number"], "65");
    // The JSON comparison below treats 2 and 2.0 as equal, so the integer type needs a check of
    // its own.
    EXPECT_TRUE(p["level_loop"].is_number_integer());
    EXPECT_EQ(p["level_loop"], 2);
    EXPECT_EQ(p["level_random"], "0");
    EXPECT_EQ(p["level_type"], "normal");
}

TEST_F(ScreensTest, TheLevelLoopGrowsByOneEveryTwentyLevelsFromSixty) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    // From level 60 the loop is 2 + (level - 60) / 20 in whole numbers: 79 gives 2 + 0 = 2, 80
    // gives 2 + 1 = 3 and 100 gives 2 + 2 = 4. Below 60 it stays 1. The rows sit on both sides of
    // the steps.
    for (auto [level, loop] : std::vector<std::pair<int, int>>{
             {1, 1}, {40, 1}, {41, 1}, {59, 1}, {60, 2}, {79, 2}, {80, 3}, {100, 4}}) {
        player().level = level;
        menu().StartGame();
        // The starts pile up within one launch, so the last event is the one that belongs to this
        // row.
        EXPECT_EQ(eventsNamed("level_start").back()["params"]["level_loop"], loop) << level;
    }
}

TEST_F(ScreensTest, AContinueResumesTheRunWithoutReportingOrCountingAndKeepsTheContinueCount) {
    addBattleIfMissing();
    store.setInt(keys::kTutorialUI, 1);
    store.setInt(keys::kWaveLevelContinue, 64);  // the spawner saved a defeat at level 65
    launch();
    Spawn::ContinueCounter = 1;
    // The spawner starts the run during scene start and takes the key.
    EXPECT_TRUE(MenuUI::IsGame);
    EXPECT_TRUE(shown(kGame));
    EXPECT_FALSE(store.hasKey(keys::kWaveLevelContinue));
    EXPECT_EQ(player().GetLevel(), 65);
    EXPECT_TRUE(eventsNamed("level_start").empty());
    EXPECT_EQ(GameUI::gameCouner, 1);

    // The scene start used up the key, so it is put back; without it StartGame would begin a new
    // run, clear the continue count and send a report.
    store.setInt(keys::kWaveLevelContinue, 64);
    menu().StartGame();
    EXPECT_EQ(Spawn::ContinueCounter, 1);
    EXPECT_TRUE(eventsNamed("level_start").empty());
    // The missing key shows that a continue does not even save the game counter.
    EXPECT_FALSE(store.hasKey(keys::kGameCounter));
}

TEST_F(ScreensTest, TheRunStartsAtTheBonusSpeedAndTheMusicAfterItsDelay) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    auto& music = *object("Music")->GetComponent<AudioSource>();
    const float delay = object("Music")->GetComponent<MusicDelay>()->_delayTimer;
    // The first wait is delay / 2 - 0.1 seconds, which is positive only for a delay above 0.2.
    ASSERT_GT(delay, 0.2f);
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    w->time().timeScale = 1.0f;  // the menu does not run at bonus speed; the run does
    startRun();
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
    // The delay is game time: at double speed it passes in half the real time.
    seconds(delay / 2 - 0.1);
    EXPECT_EQ(music.plays(), 0);
    // With a delay of 3, the first wait of 1.4 real seconds makes 2.8 game seconds, still too
    // early; these 0.2 more bring it to 3.2, just past the delay.
    seconds(0.2);
    EXPECT_EQ(music.plays(), 1);
    EXPECT_TRUE(music.isPlaying());
    // A long further wait shows that the delay fires once and does not start the music again.
    seconds(10);
    EXPECT_EQ(music.plays(), 1);
}

// ---------------------------------------------------------------- back key and sound sources

TEST_F(ScreensTest, TheBackKeyQuitsFromEveryScreen) {
    struct Case {
        const char* what;
        bool tutorialDone;
        std::function<void(ScreensTest&)> go;
    };
    const std::vector<Case> cases = {
        {"tutorial screen", false, [](ScreensTest&) {}},
        {"menu", true, [](ScreensTest&) {}},
        {"game screen", true, [](ScreensTest& t) { t.startRun(); }},
        {"pause window", true,
         [](ScreensTest& t) {
             t.startRun();
             t.press(kGame + "/TopBar/PauseButton");
         }},
        {"upgrade window", true,
         [](ScreensTest& t) {
             t.startRun();
             t.press(kGame + "/UpgradeButton");
         }},
        {"defeat window", true,
         [](ScreensTest& t) {
             t.startRun();
             // The defeat is called directly, so the case does not depend on enemies reaching the
             // player.
             t.screen().PlayerDeath();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store outlives a launch, so the key left by an earlier case is removed before this
        // one decides whether to set it.
        store.deleteKey(keys::kTutorialUI);
        if (c.tutorialDone) store.setInt(keys::kTutorialUI, 1);
        launch();
        c.go(*this);
        // Guards the count below: a request carried over from the previous case would make it
        // wrong.
        ASSERT_FALSE(run->device.quitRequested());
        backKey();
        EXPECT_EQ(run->device.quitRequests(), 1);
    }
}

TEST_F(ScreensTest, MuteAudioMutesTheSourcesThatAreActiveAndUnmuteRestoresThoseActiveThen) {
    scene["objects"].push_back(json::parse(R"({"name": "Sounds", "children": [
        {"name": "A", "components": [{"class": "AudioSource", "fields": {"clip": "a"}}]},
        {"name": "B", "components": [{"class": "AudioSource", "fields": {"clip": "b"}}]},
        {"name": "Hidden", "active": false, "components": [{"class": "AudioSource", "fields": {"clip": "c"}}]}]})"));
    launch();
    auto src = [this](const char* name) {
        return object(std::string("Sounds/") + name)->GetComponent<AudioSource>();
    };
    AudioManager& manager = *w->FindObjectOfType<AudioManager>(true);
    manager.MuteAudio(true);
    EXPECT_TRUE(src("A")->mute);
    EXPECT_TRUE(src("B")->mute);
    EXPECT_FALSE(src("Hidden")->mute);  // not active at the call

    // The two swap places between the calls: A is active for both, B for the mute alone and Hidden
    // for the unmute alone. This tells a list gathered afresh from one remembered from the first
    // call.
    object("Sounds/B")->SetActive(false);
    object("Sounds/Hidden")->SetActive(true);
    manager.MuteAudio(false);
    EXPECT_FALSE(src("A")->mute);
    EXPECT_TRUE(src("B")->mute);  // inactive at the second call
    EXPECT_FALSE(src("Hidden")->mute);
    // The list is replaced at each call, not added to; otherwise A would be in it twice and B
    // would still be there.
    EXPECT_EQ(manager._audios.size(), w->FindObjectsOfType<AudioSource>().size());
}

}  // namespace screens_test
