// The progression in the default scene: the six timed upgrades in the order the ad broker numbers them,
// each stepping exactly its own target; a research that ended while away raises a target from its saved
// value; the cards, the tap-damage offer, the earnings and daily-bonus windows over the menu, and the
// exchange offers, all pressed as a finger would.
#include "game/powers/spell_effects.h"
#include "game/powers/tap_attack.h"
#include "game/progression/daily_bonus.h"
#include "game/progression/earn_build.h"
#include "game/progression/upgrade_details.h"
#include "game/screens_fixture.h"

namespace screens_test {

namespace {
const std::string kPages = kUpgradeWindow + "/Panel/Pages";
const std::string kUpgrades = "Progression/Upgrades";
}  // namespace

class ProgressionSceneTest : public ScreensTest {
protected:
    UpgradeDetails& upgrade(const std::string& name) {
        return *object(kUpgrades + "/" + name)->GetComponent<UpgradeDetails>();
    }
    void openPage(const char* tab) {
        press(kGame + "/UpgradeButton");
        press(kUpgradeWindow + "/Panel/Tabs/" + tab + "Tab");
    }
};

TEST_F(ProgressionSceneTest, EachUpgradeStepsItsOwnTargetOnceInTheBrokersOrder) {
    store.setInt("TutorialUI", 1);
    store.setInt("firstStart", 1);
    launch();
    struct Case {
        const char* name;
        std::function<std::string()> read;  // the target's strength
    };
    // The artillery's damage and interval: each of its two upgrades moves only its own.
    auto artillery = [&] {
        return std::to_string(store.getInt("_artilleryDamage")) + " " +
               std::to_string(store.getFloat("attackTImer"));
    };
    const Case cases[] = {
        {"ArtilleryDamage", artillery},
        {"OfflineEarnings", [&] { return std::to_string(store.getInt("earnLevel")); }},
        {"TurretGuns", [&] { return std::to_string(store.getInt("_turretDamage")); }},
        {"FireRain", [&] { return std::to_string(store.getInt("FireRainDamage")); }},
        {"Bomber", [&] { return std::to_string(store.getInt("BombDamage")); }},
        {"ArtillerySpeed", artillery},
    };
    const std::vector<std::string> after = {"13 0.000000", "1", "50", "84", "150", "13 5.920000"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        UpgradeDetails& u = upgrade(cases[i].name);
        EXPECT_EQ(u.Id, static_cast<int>(i));
        EXPECT_GE(u.Price.size(), 58u);
        EXPECT_GE(u.TimeResearch.size(), 58u);
        EXPECT_LT(u.TimeResearch.front(), 60.0f);       // seconds at first
        EXPECT_GT(u.TimeResearch[57], 3.0f * 3600.0f);  // hours at the end
        u.AdsUpgrade();
        seconds(5.1);
        EXPECT_EQ(u.Level, 1);
        EXPECT_EQ(cases[i].read(), after[i]);
    }
}

TEST_F(ProgressionSceneTest, AResearchThatEndedWhileAwayRaisesTheSavedStrength) {
    store.setInt("TutorialUI", 1);
    store.setInt("firstStart", 1);
    store.setInt("BombDamage", 250);
    store.setInt("_isprocess4", 1);
    store.setFloat("timer4", 20.0f);
    store.setFloat("_saveUpgradeCurrentTimer4", 25.0f);
    store.setString("LastSession", formatIso(LocalTime{clock.now().utc - std::chrono::seconds(100), 0}));
    launch();
    EXPECT_EQ(Bomb::BombDamage, 350);
    EXPECT_EQ(store.getInt("BombDamage"), 350);
    EXPECT_EQ(upgrade("Bomber").Level, 1);
    EXPECT_EQ(text(kPages + "/SpellsPage/Bomber/Level").text, "2");
}

TEST_F(ProgressionSceneTest, ABuyOnEachPageAndTheTapDamageOfferAsAPlayerPressesThem) {
    store.setInt("TutorialUI", 1);
    store.setInt("firstStart", 1);
    store.setInt("_money", 5000);
    store.setInt("_gems", 50);
    launch();
    startRun();
    openPage("Warriors");
    press(kPages + "/WarriorsPage/TurretGuns/Idle/Buy");
    press(kPages + "/WarriorsPage/TapDamage/Buy");
    EXPECT_EQ(TapDamage::TapDamageValue, 15);
    EXPECT_EQ(text(kPages + "/WarriorsPage/TapDamage/Damage").text, "15");
    EXPECT_EQ(text(kPages + "/WarriorsPage/TapDamage/Buy/Price").text, "400");  // dearer for the next step
    press(kUpgradeWindow + "/Panel/Tabs/ArtilleryTab");
    press(kPages + "/ArtilleryPage/ArtilleryDamage/Idle/Buy");
    press(kUpgradeWindow + "/Panel/Tabs/SpellsTab");
    press(kPages + "/SpellsPage/Bomber/Idle/Buy");
    press(kUpgradeWindow + "/Panel/Tabs/IncomeTab");
    press(kPages + "/IncomePage/OfflineEarnings/Idle/Buy");
    EXPECT_EQ(wallet().GetMoney(), 5000 - 400 - 250 - 300 - 450 - 500);
    for (const char* name : {"TurretGuns", "ArtilleryDamage", "Bomber", "OfflineEarnings"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(upgrade(name)._isprocess, 1);
    }
    EXPECT_TRUE(shown(kPages + "/IncomePage/OfflineEarnings/Research"));
    // Finishing with gems from the card, the game held by the open window. FINISH took BUY's place under
    // the finger, so it waits out its moment of ignoring taps first.
    EXPECT_EQ(timeScale(), 0.0f);
    frames(30);
    press(kPages + "/IncomePage/OfflineEarnings/Research/Finish");
    frames(7);
    EXPECT_EQ(upgrade("OfflineEarnings").Level, 1);
    EXPECT_EQ(text(kPages + "/IncomePage/Rate/Value").text, "+2/min");
}

TEST_F(ProgressionSceneTest, TheBonusAndEarningsWindowsShowOverTheMenuAndTakeThePress) {
    store.deleteKey("PlayDate");  // the first start
    store.setInt("TutorialUI", 1);
    store.setInt("firstStart", 1);
    store.setString("LastSession", formatIso(LocalTime{clock.now().utc - std::chrono::hours(2), 0}));
    launch();
    ASSERT_TRUE(shown("Canvas/DailyBonusWindow/Window"));
    ASSERT_TRUE(shown("Canvas/EarnWindow"));
    EXPECT_EQ(text("Canvas/EarnWindow/Panel/Amount").text, "+120");
    press("Canvas/DailyBonusWindow/Window/Panel/Close");
    EXPECT_EQ(wallet().GetMoney(), 500);
    EXPECT_FALSE(shown("Canvas/DailyBonusWindow/Window"));
    press("Canvas/EarnWindow/Panel/Collect");
    EXPECT_EQ(wallet().GetMoney(), 620);
    EXPECT_FALSE(shown("Canvas/EarnWindow"));
    startRun();
    EXPECT_TRUE(shown(kGame));
}

TEST_F(ProgressionSceneTest, TheExchangeShopTradesGemsForMoney) {
    store.setInt("TutorialUI", 1);
    store.setInt("firstStart", 1);
    store.setInt("_gems", 59);
    launch();
    startRun();
    press(kGame + "/ExchangeButton");
    press(kGame + "/ExchangeShop/Panel/Offer1/Trade");
    press(kGame + "/ExchangeShop/Panel/Offer2/Trade");  // 150 gems: not enough left
    EXPECT_EQ(wallet().GetGems(), 9);
    EXPECT_EQ(wallet().GetMoney(), 6000);
}

}  // namespace screens_test
