// The timed upgrades: buying and its refusals, the countdown in real time across app runs (the restore at
// creation, the checkpoint, a clock set back), the level step of the target from its saved value, the
// prices beyond the tables, the gem finish and the two ads, and that every action is one store change.
#include "game/progression_fixture.h"

namespace progression_test {

class UpgradesTest : public ProgressionTest {
protected:
    // A 60 s research of level 0 bought and left running for 10 s, then the app quit.
    void buyAndQuitAfterTenSeconds() {
        store.setInt("_money", 1000);
        launch();
        upgrade().Upgrade();
        seconds(10.0);
        quit();
    }
};

TEST_F(UpgradesTest, ARunningResearchComesBackWithTheTimeAwayTakenOffOnce) {
    struct Case {
        const char* what;
        double away;  // seconds; negative when the clock was set back
        bool ended;
        float left;
    };
    const Case cases[] = {
        {"away longer than the research: it ended while away", 100.0, true, 0.0f},
        {"away 30 s: 60 less the 10 played and the 30 away", 30.0, false, 20.0f},
        {"clock set back an hour: nothing is taken off, nothing added", -3600.0, false, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& k : store.keys()) store.deleteKey(k);
        store.setInt("BombDamage", 250);
        buyAndQuitAfterTenSeconds();
        clock.advance(c.away);
        launch();
        UpgradeDetails& u = upgrade();
        if (c.ended) {
            // The bomb had loaded its saved 250 before the restore stepped it up.
            EXPECT_EQ(Bomb::BombDamage, 350);
            EXPECT_EQ(store.getInt("BombDamage"), 350);
            EXPECT_EQ(u.Level, 1);
            EXPECT_FLOAT_EQ(u._timerResearchLevel, lengthAt(0));  // the research that ended, not the next
            EXPECT_EQ(store.getInt("Level4"), 1);
            EXPECT_EQ(store.getInt("_isprocess4"), 0);
            EXPECT_FALSE(store.hasKey("_saveUpgradeCurrentTimer4"));
            EXPECT_TRUE(shown("Upgrade/Idle"));
            EXPECT_FALSE(shown("Upgrade/Research"));
            EXPECT_TRUE(badgeLit());
            EXPECT_EQ(text("Upgrade/Level"), "2");
            EXPECT_EQ(text("Upgrade/Price"), std::to_string(priceAt(1)));
            EXPECT_EQ(text("Target/BombValue"), "350");
            continue;
        }
        EXPECT_EQ(u._isprocess, 1);
        EXPECT_NEAR(u.timer, c.left, 0.05f);
        EXPECT_TRUE(shown("Upgrade/Research"));
        // A scene load later takes off only the time since the last checkpoint, not the first time away
        // again.
        seconds(5.0);
        reload();
        EXPECT_NEAR(upgrade().timer, c.left - 5.0f, 0.1f);
        seconds(c.left - 5.0f - 0.2f);
        EXPECT_EQ(upgrade().Level, 0);
        seconds(0.4);
        EXPECT_EQ(upgrade().Level, 1);
        EXPECT_EQ(Bomb::BombDamage, 350);
    }
}

TEST_F(UpgradesTest, AnyRunningFlagAboveZeroOnFileIsARunningResearch) {
    // The squad lines read a flag other than 1 as none running; a timed upgrade restores it.
    store.setInt("_isprocess4", 2);
    store.setFloat("timer4", 30.0f);
    store.setFloat("_saveUpgradeCurrentTimer4", 60.0f);
    awayFor(10.0);
    launch();
    EXPECT_EQ(upgrade()._isprocess, 1);
    EXPECT_NEAR(upgrade().timer, 20.0f, 0.05f);
    EXPECT_TRUE(shown("Upgrade/Research"));
}

TEST_F(UpgradesTest, MinimisingTheAppDuringAResearchCountsTheGapOnce) {
    store.setInt("_money", 1000);
    launch();
    upgrade().Upgrade();
    seconds(2.0);
    // The app goes to the background for 4 s of real time with no frame running, then comes back.
    w->sendAppPause(true);
    clock.advance(4.0);
    w->sendAppPause(false);
    w->sendAppFocus(true);
    EXPECT_NEAR(upgrade().timer, 54.0f, 0.05f);
}

TEST_F(UpgradesTest, TheBuyButtonPaysAndStartsOrSendsAPlayerShortOfMoneyToTheShop) {
    store.setInt("_money", 99);
    launch();
    upgrade().Upgrade();
    EXPECT_TRUE(shopOpen());
    EXPECT_EQ(wallet().GetMoney(), 99);
    EXPECT_EQ(upgrade()._isprocess, 0);
    EXPECT_FALSE(store.hasKey("_isprocess4"));
    EXPECT_TRUE(shown("Upgrade/Idle"));
    EXPECT_EQ(upgrade()._buttonCostImages[0]->color.a, 80.0f / 255.0f);

    wallet().SetMoney(1);
    EXPECT_EQ(upgrade()._buttonCostImages[0]->color.a, 1.0f);
    upgrade().Upgrade();
    EXPECT_EQ(wallet().GetMoney(), 0);
    EXPECT_EQ(store.getInt("_isprocess4"), 1);
    EXPECT_EQ(store.getFloat("timer4"), 60.0f);
    EXPECT_EQ(store.getFloat("_saveUpgradeCurrentTimer4"), 60.0f);
    EXPECT_EQ(store.getString("LastSession"), nowText());
    EXPECT_FALSE(shown("Upgrade/Idle"));
    EXPECT_TRUE(shown("Upgrade/Research"));
    frames(1);
    EXPECT_EQ(text("Upgrade/Timer"), "0:00:59");

    // A second buy while it runs would pay for nothing.
    wallet().SetMoney(500);
    upgrade().Upgrade();
    EXPECT_EQ(wallet().GetMoney(), 500);
}

TEST_F(UpgradesTest, LevelsBeyondTheTablesCostAndLastTwiceTheLastRow) {
    struct Case {
        int level;
        int price;
        float length;
        int gems;
    };
    const Case cases[] = {
        {57, priceAt(57), lengthAt(57), gemsAt(57)},
        {58, 2 * priceAt(57), 2 * lengthAt(57), 2 * gemsAt(57)},
        {400, 2 * priceAt(57), 2 * lengthAt(57), 2 * gemsAt(57)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        store.setInt("Level4", c.level);
        store.setInt("_money", 100000);
        store.setInt("_gems", 0);
        launch();
        EXPECT_EQ(text("Upgrade/Price"), std::to_string(c.price));
        EXPECT_EQ(text("Upgrade/GemPrice"), std::to_string(c.gems));
        upgrade().Upgrade();
        EXPECT_EQ(wallet().GetMoney(), 100000 - c.price);
        EXPECT_EQ(upgrade().timer, c.length);
        quit();
        store.setInt("_isprocess4", 0);
    }
}

TEST_F(UpgradesTest, TheGemFinishChargesOnceEndsWithinATenthAlsoPausedAndSurvivesAKill) {
    store.setInt("_money", 1000);
    store.setInt("_gems", 100);
    launch();
    upgrade().GemUpgradeProcess();  // idle: nothing to finish, nothing charged
    EXPECT_EQ(wallet().GetGems(), 100);
    upgrade().Upgrade();
    w->time().timeScale = 0.0f;  // a pausing window is open
    upgrade().GemUpgradeProcess();
    upgrade().GemUpgradeProcess();  // already set to finish
    EXPECT_EQ(wallet().GetGems(), 100 - gemsAt(0));
    frames(7);
    EXPECT_EQ(upgrade().Level, 1);
    EXPECT_EQ(Bomb::BombDamage, Bomb::kDefaultDamage + Bomb::kUpgradeStep);

    // The finish is stored with its payment: an app killed within the last tenth comes back to a research
    // that ends, not to the old one with the gems gone.
    upgrade().Upgrade();
    upgrade().GemUpgradeProcess();
    const int gems = wallet().GetGems();
    EXPECT_EQ(gems, 100 - gemsAt(0) - gemsAt(1));
    kill();
    launch();
    frames(7);
    EXPECT_EQ(upgrade().Level, 2);
    EXPECT_EQ(wallet().GetGems(), gems);

    // Too few gems: the shop, nothing paid.
    store.setInt("_gems", 0);
    launch();
    upgrade().Upgrade();
    upgrade().GemUpgradeProcess();
    EXPECT_TRUE(shopOpen());
    EXPECT_EQ(wallet().GetGems(), 0);
    EXPECT_EQ(upgrade()._isprocess, 1);
    EXPECT_GT(upgrade().timer, 100.0f);
}

TEST_F(UpgradesTest, AdsStartAFreeShortResearchAndCutARunningOne) {
    launch();
    upgrade().AdsUpgrade();
    EXPECT_EQ(wallet().GetMoney(), 0);
    EXPECT_EQ(store.getFloat("_saveUpgradeCurrentTimer4"), UpgradeDetails::kAdsResearchTime);
    seconds(2.5);
    EXPECT_NEAR(upgrade().researchProgressDisplay->value(), 0.5f, 0.02f);  // measured against the 5 s it runs
    seconds(2.6);
    EXPECT_EQ(upgrade().Level, 1);

    // The cut is the table's last length: a research with less left ends in the next frame.
    store.setInt("_money", 1000);
    wallet().SetMoney(1000);
    upgrade().Upgrade();
    upgrade().AdsUpgradeProcess();
    EXPECT_EQ(upgrade().Level, 1);
    frames(1);
    EXPECT_EQ(upgrade().Level, 2);
}

TEST_F(UpgradesTest, EveryActionIsOneStoreChange) {
    CountingStore counting;
    runStore = &counting;
    counting.setInt("_money", 1000);
    counting.setInt("_gems", 100);
    launch();
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"buy", [&] { upgrade().Upgrade(); }},
        {"gem finish", [&] { upgrade().GemUpgradeProcess(); }},
        {"the research ends", [&] { frames(7); }},
        {"free research", [&] { upgrade().AdsUpgrade(); }},
        {"ad cut", [&] { upgrade().AdsUpgradeProcess(); }},
        {"exchange", [&] { exchange().ExchangeGems(0); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        counting.loneWrites = 0;
        const int batches = counting.batches;
        s.act();
        EXPECT_EQ(counting.loneWrites, 0);
        EXPECT_EQ(counting.batches, batches + 1);
    }
    EXPECT_EQ(counting.getInt("Level4"), 1);
    EXPECT_EQ(counting.getInt("_gems"), 100 - gemsAt(0) - kOffers[0].Price);
}

}  // namespace progression_test
