// The analytics events as the dashboards read them: names, keys in order, value types, the "f0" time,
// no key carried from one event to the next; the controller that outlives reloads; the social SDK's start.
#include "game/analytics/fb_analytic.h"
#include "game/screens_fixture.h"

namespace screens_test {

using ojson = nlohmann::ordered_json;

// Runs a table of reports against one shared controller, checking after each call only the newest
// recorded event. The order of the rows matters: the closing level_start would show any key left
// behind by the events before it.
TEST_F(ScreensTest, EveryEventCarriesExactlyItsOwnKeysInOrderWithTheirTypes) {
    launch();
    AppMetEvents& events = *AppMetEvents::Instance();
    struct Case {
        std::function<void()> report;
        const char* name;
        ojson params;
    };
    // Quoted numbers are expected as strings and bare ones as integers: level 65 goes out as "65",
    // while loop 2 stays 2. The ordered JSON type keeps the keys as written here, so reordering a
    // row's keys changes what is tested.
    const std::vector<Case> cases = {
        {[&] { events.LevelStartEvent("normal", 65, 12, 2); }, "level_start",
         ojson::parse(R"({"level_type": "normal", "level_number": "65", "level_count": "12", "level_loop": 2,
                          "level_random": "0"})")},
        {[&] { events.LevelFinishEvent("normal", 65, "lose", 12, 83.6f, 2, 2); }, "level_finish",
         ojson::parse(R"({"level_type": "normal", "level_number": "65", "result": "lose", "level_count": "12",
                          "level_loop": 2, "level_random": "0", "time": "84", "continue": "2"})")},
        {[&] { events.VideoAdsAvailable("rewarded", "get_timeX2", "not_available", 0); },
         "video_ads_available",
         ojson::parse(R"({"ad_type": "rewarded", "placement": "get_timeX2", "result": "not_available",
                          "connection": 0})")},
        {[&] { events.VideoAdsStartded("rewarded", "get_goldx3", 1); }, "video_ads_started",
         ojson::parse(
             R"({"ad_type": "rewarded", "placement": "get_goldx3", "result": "start", "connection": 1})")},
        {[&] { events.VideoAdsWatch(7, "rewarded", "watched", "get_10_gems", 1); }, "video_ads_watch",
         ojson::parse(
             R"({"level_start": 7, "ad_type": "rewarded", "placement": "get_10_gems", "result": "watched",
                          "connection": 1})")},
        // Once more after all the others: nothing of theirs may stick to it.
        {[&] { events.LevelStartEvent("normal", 3, 4, 1); }, "level_start",
         ojson::parse(R"({"level_type": "normal", "level_number": "3", "level_count": "4", "level_loop": 1,
                          "level_random": "0"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting from here proves that a report adds exactly one event, and the assertion below
        // stops the test before back() could pick up an older one.
        const size_t before = this->events().size();
        c.report();
        ASSERT_EQ(this->events().size(), before + 1);
        const ojson& e = this->events().back();
        EXPECT_EQ(e["name"], c.name);
        EXPECT_EQ(e["params"].dump(), c.params.dump());  // the text compares key order and types too
        // The controller builds parameters in this member, so it has to be empty again after each
        // report.
        EXPECT_TRUE(events.eventParameters.empty());
    }
}

TEST(AppMetEventsFormat, SecondsAreRoundedHalfAwayFromZeroWithoutDecimals) {
    // The halves fix the rounding rule: 2.5 gives 3 and 0.5 gives 1, where rounding half to even
    // would give 2 and 0. -0.4 must not become "-0", and 3.0e9 is beyond a signed 32-bit integer.
    for (auto [seconds, text] : std::vector<std::pair<float, const char*>>{{83.6f, "84"},
                                                                           {83.4f, "83"},
                                                                           {2.5f, "3"},
                                                                           {0.5f, "1"},
                                                                           {0.49f, "0"},
                                                                           {0.0f, "0"},
                                                                           {-0.4f, "0"},
                                                                           {86399.9f, "86400"},
                                                                           {3.0e9f, "3000000000"}})
        EXPECT_EQ(AppMetEvents::FormatSeconds(seconds), text) << seconds;
    // Neither NaN nor infinity has a whole number to round to, so both are reported as "0".
    EXPECT_EQ(AppMetEvents::FormatSeconds(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(AppMetEvents::FormatSeconds(std::numeric_limits<float>::infinity()), "0");
}

TEST_F(ScreensTest, ARunOfEightyThreeSixSecondsReportsTheTimeEightyFour) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    startRun();
    // The running time counts from the scene's start: the menu's frames and the press are in it.
    const int played = w->time().frameCount;
    // At 60 frames a second, 83.6 s is frame 5016 counted from the scene's start, so the frames
    // already played are taken off. lround keeps a product just under 5016 from being cut to 5015.
    frames(static_cast<int>(std::lround(83.6 * 60)) - played);
    // The tolerance is smaller than one frame (about 0.0167 s), so being a single frame off fails
    // here.
    ASSERT_NEAR(screen()._gameTimer, 83.6f, 0.01f);
    // Restarting is what sends level_finish, with the time taken from the running timer.
    screen().RestartGame(1);
    EXPECT_EQ(eventsNamed("level_finish").at(0)["params"]["time"], "84");
}

TEST_F(ScreensTest, TheAnalyticsControllerOutlivesReloadsAndItsCopiesRemoveThemselves) {
    launch();
    AppMetEvents* first = AppMetEvents::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().survivesSceneLoad());
    // After three loads the same object must remain, alone.
    for (int i = 0; i < 3; ++i) reload();
    EXPECT_EQ(AppMetEvents::Instance(), first);
    EXPECT_EQ(w->FindObjectsOfType<AppMetEvents>(true).size(), 1u);
    // The reloaded screen and menu must hold the surviving controller, not a copy that removed
    // itself.
    EXPECT_EQ(screen()._appMetEvents.get(), first);
    EXPECT_EQ(menu()._appMetEvents.get(), first);
    launch();  // a new app run has an instance of its own
    // The new instance is not compared with the old pointer, since a fresh object may reuse the
    // same address.
    EXPECT_NE(AppMetEvents::Instance(), nullptr);
    EXPECT_EQ(w->FindObjectsOfType<AppMetEvents>(true).size(), 1u);
}

TEST_F(ScreensTest, TheSocialSdkIsInitialisedAtTheFirstLoadAndTheAppActivatedAtEveryLoad) {
    launch();
    // The request is already made during launch, before another frame runs.
    EXPECT_EQ(run->social.initRequests(), 1);
    frames(1);  // the SDK answers in the next frame
    EXPECT_TRUE(run->social.IsInitialized());
    EXPECT_EQ(run->social.activations(), 1);
    reload();
    reload();
    EXPECT_EQ(run->social.initRequests(), 1);
    // One activation from the launch plus one for each of the two reloads.
    EXPECT_EQ(run->social.activations(), 3);
}

TEST_F(ScreensTest, AFailedSocialInitialisationIsLoggedAndNotRetried) {
    // Set before launch, because the launch itself sends the request.
    socialFail = true;
    launch();
    // The answer takes one frame; the others leave room for a retry to show up in the request
    // count.
    frames(3);
    EXPECT_FALSE(run->social.IsInitialized());
    EXPECT_EQ(run->social.activations(), 0);
    EXPECT_EQ(run->social.initRequests(), 1);
    EXPECT_TRUE(log.contains("social SDK"));
}

}  // namespace screens_test
