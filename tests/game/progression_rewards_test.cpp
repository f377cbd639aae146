// What the game pays between runs: the offline earnings for the time away (the offer by level and
// minutes, the jump at 8 hours, once per app run, collect and the doubling ad), the daily bonus on its
// five-day row (16 hours to a new day, one day however long the absence, an unreadable date), and the gem
// exchange.
#include <limits>

#include "game/progression_fixture.h"

namespace progression_test {

class RewardsTest : public ProgressionTest {
protected:
    void freshSave() {
        for (const std::string& k : store.keys()) store.deleteKey(k);
        store.setString("PlayDate", nowText());  // today's daily bonus is taken
    }
    int money() { return wallet().GetMoney(); }
};

// ---------------------------------------------------------------- offline earnings

TEST_F(RewardsTest, TheOfferGrowsByTheMinuteAwayAndJumpsToTheMaximumAtEightHours) {
    struct Case {
        int level;
        double away;  // seconds
        int offer;    // 0: no window
        float bar;
    };
    const Case cases[] = {
        {1, 59, 0, 0.0f},
        {1, 61, 1, 61.0f / 60.0f / 1000.0f},
        {3, 125.7 * 60, 375, 0.1257f},
        {2, (7 * 60 + 59) * 60, 958, 0.479f},
        {2, 8 * 3600, 2000, 1.0f},
        {2, -3600, 0, 0.0f},  // the clock was set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", away " << c.away << " s");
        freshSave();
        store.setInt("earnLevel", c.level - 1);
        awayFor(c.away);
        launch();
        EXPECT_EQ(earn().OfflineEarn, c.offer);
        EXPECT_EQ(shown("Earnings/EarnWindow"), c.offer > 0);
        if (c.offer == 0) continue;
        EXPECT_EQ(text("Earnings/EarnWindow/Amount"), "+" + std::to_string(c.offer));
        EXPECT_EQ(text("Earnings/EarnWindow/Max"), std::to_string(c.level * 1000));
        EXPECT_NEAR(earn().earnSliderProgress->value(), c.bar, 1e-4f);
    }
}

TEST_F(RewardsTest, CollectingPaysOnceAndTheAdPaysTwiceWithGemsOnce) {
    freshSave();
    store.setInt("earnLevel", 2);
    awayFor(125.7 * 60);
    launch();
    earn().CloseWindow();
    EXPECT_EQ(money(), 375);
    EXPECT_FALSE(shown("Earnings/EarnWindow"));
    earn().CloseWindow();
    earn().AdsCollectX2();  // a reward that comes after the window is gone pays nothing, not even gems
    EXPECT_EQ(money(), 375);
    EXPECT_EQ(wallet().GetGems(), 0);

    // No second window in the same app run, whatever the scene load finds.
    awayFor(3 * 3600);
    reload();
    EXPECT_FALSE(shown("Earnings/EarnWindow"));
    EXPECT_EQ(earn().OfflineEarn, 0);

    // A new app run: the ad doubles the offer and adds 5 gems, in one change.
    quit();
    freshSave();
    store.setInt("earnLevel", 2);
    awayFor(125.7 * 60);
    launch();
    earn().AdsCollectX2();
    earn().AdsCollectX2();
    EXPECT_EQ(money(), 750);
    EXPECT_EQ(wallet().GetGems(), 5);
    EXPECT_FALSE(shown("Earnings/EarnWindow"));
}

TEST_F(RewardsTest, TheRateFollowsTheLevelAcrossRestartsAndADamagedLevelStaysInRange) {
    freshSave();
    launch();
    EXPECT_EQ(text("Earnings/Rate"), "+1/min");
    earn().Upgrade();
    EXPECT_EQ(text("Earnings/Rate"), "+2/min");
    EXPECT_EQ(store.getInt("earnLevel"), 1);
    quit();
    launch();
    EXPECT_EQ(text("Earnings/Rate"), "+2/min");

    for (int stored : {-7, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(stored);
        freshSave();
        store.setInt("earnLevel", stored);
        awayFor(9 * 3600);
        launch();
        EXPECT_GE(earn().level, 1);
        EXPECT_GT(earn().OfflineEarn, 0);
        earn().AdsCollectX2();
        EXPECT_GT(money(), 0);
    }
}

// ---------------------------------------------------------------- daily bonus

TEST_F(RewardsTest, TheFirstStartShowsDayOneAndClosingPaysItOnce) {
    launch();
    EXPECT_TRUE(shown("DailyBonus/DailyWindow"));
    EXPECT_EQ(store.getString("PlayDate"), nowText());
    EXPECT_EQ(tileSprite(0), "check");
    EXPECT_EQ(tileSprite(1), "gift");
    bonus().CloseWindow();
    bonus().CloseWindow();
    EXPECT_EQ(money(), kRewards[0]);
    EXPECT_FALSE(shown("DailyBonus/DailyWindow"));
    EXPECT_FALSE(single<Animator>().GetBool("show"));
}

TEST_F(RewardsTest, ANewDayNeedsMoreThanSixteenHoursAndAdvancesTheRowByOne) {
    launch();
    bonus().CloseWindow();
    const std::string began = store.getString("PlayDate");
    quit();
    clock.advance(15 * 3600);
    launch();
    EXPECT_FALSE(shown("DailyBonus/DailyWindow"));
    EXPECT_EQ(store.getString("PlayDate"), began);
    quit();
    clock.advance(61 * 60);  // 16 h 1 min since the day began
    log.clearLines();
    launch();
    EXPECT_TRUE(shown("DailyBonus/DailyWindow"));
    EXPECT_TRUE(log.contains("New Reward!"));
    EXPECT_EQ(store.getInt("_bonusDay"), 1);
    EXPECT_EQ(store.getString("PlayDate"), nowText());
    EXPECT_EQ(tileSprite(1), "check");
    EXPECT_EQ(tileSprite(2), "gift");

    // Ten days away are one day more.
    quit();
    clock.advance(10 * 24 * 3600);
    launch();
    EXPECT_EQ(store.getInt("_bonusDay"), 2);
}

TEST_F(RewardsTest, FiveNewDaysPayTheFourRewardsAndNothingThenTheRowStartsAgain) {
    launch();
    bonus().CloseWindow();
    std::vector<int> paid;
    for (int day = 1; day <= 5; ++day) {
        quit();
        clock.advance(17 * 3600);
        launch();
        EXPECT_TRUE(shown("DailyBonus/DailyWindow")) << day;
        const int before = money();
        bonus().CloseWindow();
        paid.push_back(money() - before);
    }
    EXPECT_EQ(paid, (std::vector<int>{kRewards[1], kRewards[2], kRewards[3], 0, kRewards[0]}));
    // The sixth day shows the first tile alone.
    EXPECT_EQ(tileSprite(0), "check");
    for (int i = 1; i < DailyBonus::kDays; ++i) EXPECT_EQ(tileSprite(i), "gift") << i;
}

TEST_F(RewardsTest, AnUnreadableOrFuturePlayDateGivesNoDayAndNoWindow) {
    for (const char* date : {"yesterday", "2026-13-01 10:00:00+01:00"}) {
        SCOPED_TRACE(date);
        store.setString("PlayDate", date);
        store.setInt("_bonusDay", 2);
        log.clearLines();
        launch();
        EXPECT_FALSE(shown("DailyBonus/DailyWindow"));
        EXPECT_EQ(store.getString("PlayDate"), date);
        EXPECT_EQ(store.getInt("_bonusDay"), 2);
        EXPECT_EQ(tileSprite(0), "gift");  // the tiles stay as the scene has them
        int lines = 0;
        for (const LogLine& l : log.lines()) lines += l.text.find("PlayDate") != std::string::npos;
        EXPECT_EQ(lines, 1);
        bonus().CloseWindow();
        EXPECT_EQ(money(), 0);
        quit();
    }
    // A day that began in the future (the clock was set back) waits until the clock passes it by 16 hours.
    store.setString("PlayDate", formatIso(LocalTime{clock.now().utc + std::chrono::hours(30), 3600}));
    launch();
    EXPECT_FALSE(shown("DailyBonus/DailyWindow"));
    EXPECT_EQ(store.getInt("_bonusDay"), 2);
}

// ---------------------------------------------------------------- gem exchange

TEST_F(RewardsTest, AnOfferTradesExactlyWhenTheGemsCoverItGemsFirst) {
    freshSave();
    store.setInt("_gems", kOffers[0].Price);
    launch();
    std::vector<std::string> events;
    wallet().GemsChange.AddListener([&](int v) { events.push_back("gems " + std::to_string(v)); });
    wallet().MoneyChange.AddListener([&](int v) { events.push_back("money " + std::to_string(v)); });
    exchange().ExchangeGems(1);  // one of these costs more than there is
    for (int bad : {-1, 2, std::numeric_limits<int>::max()}) exchange().ExchangeGems(bad);
    EXPECT_TRUE(events.empty());
    exchange().ExchangeGems(0);
    EXPECT_EQ(events, (std::vector<std::string>{"gems 0", "money " + std::to_string(kOffers[0].GetGold)}));
    exchange().ExchangeGems(0);
    EXPECT_EQ(wallet().GetGems(), 0);
    EXPECT_EQ(money(), kOffers[0].GetGold);
    EXPECT_EQ(store.getInt("_gems"), 0);
}

TEST_F(RewardsTest, TheCollectsAndANewBonusDayAreOneStoreChangeEach) {
    CountingStore counting;
    runStore = &counting;
    counting.setInt("earnLevel", 2);
    counting.setString("PlayDate", nowText());
    counting.setString("LastSession", formatIso(LocalTime{clock.now().utc - std::chrono::hours(2), 3600}));
    launch();
    counting.loneWrites = 0;
    int batches = counting.batches;
    earn().AdsCollectX2();
    EXPECT_EQ(counting.loneWrites, 0);
    EXPECT_EQ(counting.batches, batches + 1);
    EXPECT_EQ(counting.getInt("_gems"), EarnBuild::kX2Gems);

    clock.advance(17 * 3600);
    counting.loneWrites = 0;
    batches = counting.batches;
    bonus().dayCheck();
    EXPECT_EQ(counting.loneWrites, 0);
    EXPECT_EQ(counting.batches, batches + 1);
    EXPECT_EQ(counting.getInt("_bonusDay"), 1);
    EXPECT_EQ(counting.getString("PlayDate"), nowText());
}

}  // namespace progression_test
