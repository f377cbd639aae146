// The progression in the default scene: the six timed upgrades in the order the ad broker numbers them,
// each stepping exactly its own target; a research that ended while away raises a target from its saved
// value; the cards, the tap-damage offer, the earnings and daily-bonus windows over the menu, and the
// exchange offers, all pressed as a finger would.
#include "game/defenders/artillery.h"
#include "game/defenders/warriors_core_upgrade.h"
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
    // A player past the tutorial, with this money and these gems.
    void launchWith(int money, int gems) {
        store.setInt("TutorialUI", 1);
        store.setInt("firstStart", 1);
        store.setInt("_money", money);
        store.setInt("_gems", gems);
        launch();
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
    launchWith(5000, 50);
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
    // Finishing with gems from the card, the game held by the open window.
    EXPECT_EQ(timeScale(), 0.0f);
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

// Every buy button of the scene, the exchange's TRADE too, dims its plate, its currency's picture and its
// price while the wallet cannot pay, only in alpha (the plate keeps its colour), and brightens once it can.
TEST_F(ProgressionSceneTest, EveryBuyButtonDimsItsPlateItsCurrencyAndItsPriceWhileItCannotBePaid) {
    launchWith(0, 0);
    struct Priced {
        std::string what;
        const std::vector<Ref<Image>>* images;
        Text* price;
    };
    std::vector<Priced> buttons;
    for (UpgradeDetails* u : w->FindObjectsOfType<UpgradeDetails>(true))
        buttons.push_back({u->gameObject().name, &u->_buttonCostImages, u->priceDisplayText.get()});
    for (TapDamageOffer* t : w->FindObjectsOfType<TapDamageOffer>(true))
        buttons.push_back({"tap damage", &t->_buttonCostImages, t->priceDisplayText.get()});
    for (WarriorsCoreUpgrade* l : w->FindObjectsOfType<WarriorsCoreUpgrade>(true))
        buttons.push_back({l->gameObject().name, &l->_buttonCostImages, l->priceDisplayText.get()});
    for (AddWarriors* a : w->FindObjectsOfType<AddWarriors>(true))
        buttons.push_back({"unit", &a->_buttonCostImages, a->_buttonCostText.get()});
    for (AddTowers* a : w->FindObjectsOfType<AddTowers>(true))
        buttons.push_back({"tower", &a->_buttonCostImages, a->_buttonCostText.get()});
    for (Exchange* e : w->FindObjectsOfType<Exchange>(true))
        for (size_t i = 0; i < e->exItem.size(); ++i)
            buttons.push_back({"trade " + std::to_string(i), &e->exItem[i]._buttonCostImages,
                               e->exItem[i]._buttonCostText.get()});
    ASSERT_EQ(buttons.size(), 6u + 1u + 2u + 1u + 1u + 3u);

    auto expectAlpha = [&](float alpha) {
        for (const Priced& b : buttons) {
            SCOPED_TRACE(b.what);
            ASSERT_EQ(b.images->size(), 2u);
            Image* plate = (*b.images)[0].get();
            Image* currency = (*b.images)[1].get();
            ASSERT_TRUE(plate && currency && b.price);
            EXPECT_NE(plate->gameObject().GetComponent<Button>(), nullptr) << "the first image is the button";
            EXPECT_EQ(plate->color.a, alpha);
            EXPECT_LT(plate->color.r, 1.0f) << "the plate keeps its colour";
            EXPECT_EQ(currency->color.a, alpha);
            EXPECT_EQ(b.price->color.a, alpha);
        }
    };
    wallet().SetMoney(0);  // as a panel does when it opens: every price is recoloured
    expectAlpha(80.0f / 255.0f);
    wallet().SetMoney(100'000'000);
    wallet().SetGems(100'000);
    expectAlpha(1.0f);
}

}  // namespace screens_test
