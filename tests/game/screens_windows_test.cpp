// The overlay windows on the default scene: pausing and resuming at the bonus speed, the tabs, the badge,
// the shop and free-gold windows, the info controllers on buttons and the scene check of the tabs.
#include "game/defenders/warriors_core_upgrade.h"
#include "game/powers/button_info.h"
#include "game/screens/settings_ui.h"
#include "game/screens_fixture.h"
#include "game/shared/research.h"

namespace screens_test {

namespace {
const std::string kUpgradeButton = kGame + "/UpgradeButton";
const std::string kTabs = kUpgradeWindow + "/Panel/Tabs";
const std::string kPages = kUpgradeWindow + "/Panel/Pages";
const std::vector<std::string> kTabNames = {"Warriors", "Artillery", "Spells", "Income"};
}  // namespace

class WindowsTest : public ScreensTest {
public:
    void SetUp() override {
        ScreensTest::SetUp();
        store.setInt(keys::kTutorialUI, 1);
    }
    Animator& badge() { return *object(kUpgradeButton + "/Badge")->GetComponent<Animator>(); }
};

TEST_F(WindowsTest, TheUpgradeWindowPausesAndClosingItReturnsToTheBonusSpeedWithATickEachWay) {
    launch();
    startRun();
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    press(kUpgradeButton);
    EXPECT_TRUE(shown(kUpgradeWindow));
    EXPECT_TRUE(WindowsUI::Isopen);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(run->device.hapticTicks(), 1);

    press(kUpgradeWindow + "/Panel/CloseButton");
    EXPECT_FALSE(shown(kUpgradeWindow));
    EXPECT_FALSE(WindowsUI::Isopen);
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
    EXPECT_EQ(run->device.hapticTicks(), 2);
}

// The squad research as the player met it: a finger tapping on while UPGRADE turns into FINISH. FINISH
// ignores the taps of its first moment, then a finish of 5 gems asks once; NO keeps the gems, YES pays
// once, and the settings' row stops the asking for good.
TEST_F(WindowsTest, AFinishOfFiveGemsOrMoreAsksOnceAndTheSettingStopsTheAsking) {
    store.setInt("currentLevel0", 6);  // the squad row whose finish costs 5 gems
    store.setInt(keys::kMoney, 1000);
    launch();
    startRun();
    WarriorsCoreUpgrade& line = *w->FindObjectsOfType<WarriorsCoreUpgrade>(true).at(0);
    ASSERT_EQ(line.currentLevel, 6);
    wallet().SetGems(15);
    const int gems = store.getInt(keys::kGems);
    const std::string lane = kGame + "/DefendersUI/AddWarriorsPanel/Line0Panel";
    const std::string question = "Canvas/GemQuestion";
    press(kGame + "/DefendersUI/UnitsButton0");
    const glm::vec2 at = *run->ui.centreOf(*object(lane + "/Idle/Upgrade"));
    for (int tap = 0; tap < 12; ++tap) {  // a tap every 0.1 s for 1.2 s
        hold(at);
        frames(4);
    }
    EXPECT_EQ(line._isprocess, 1);
    EXPECT_EQ(store.getInt(keys::kGems), gems);
    ASSERT_TRUE(shown(question));
    EXPECT_EQ(text(question + "/Panel/Question").text, "Finish for 5 gems?");
    press(question + "/Panel/No");
    EXPECT_FALSE(shown(question));
    EXPECT_EQ(store.getInt(keys::kGems), gems);
    EXPECT_GT(line._timer, 1.0f);

    press(lane + "/Research/GemFinish");
    press(question + "/Panel/Yes");
    EXPECT_EQ(store.getInt(keys::kGems), gems - 5);
    EXPECT_LE(line._timer, Research::kGemFinishTime);
    frames(12);
    EXPECT_EQ(line.currentLevel, 7);

    // Asking off: the next finish of 5 gems pays at the first tap.
    w->FindObjectOfType<SettingsUI>(true)->SettingsWindowShow();
    press("Canvas/SettingsWindow/Panel/GemsAsk/Choice");
    EXPECT_EQ(text("Canvas/SettingsWindow/Panel/GemsAsk/Choice/Label").text, "OFF");
    EXPECT_EQ(store.getInt(keys::kSettingsGemsAskOff), 1);
    w->FindObjectOfType<SettingsUI>(true)->SettingsWindowShow();
    ASSERT_TRUE(shown(lane + "/Idle/Upgrade"));
    press(lane + "/Idle/Upgrade");
    frames(30);
    press(lane + "/Research/GemFinish");
    EXPECT_FALSE(shown(question));
    EXPECT_EQ(store.getInt(keys::kGems), gems - 10);
}

// A double tap on the heal's free charge: the second tap lands while the button's price says 300, and buys
// nothing; a tap once the price has stood for a moment buys the next charge.
TEST_F(WindowsTest, ADoubleTapOnAFreeSpellCastsItOnceAndBuysNothing) {
    store.setInt(keys::Key(keys::kSpellQty, 0), 1);
    store.setInt(keys::kFirstStart, 1);
    store.setInt(keys::kMoney, 1000);
    launch();
    startRun();
    const std::string heal = kGame + "/SpellBar/Heal";
    ASSERT_EQ(text(heal + "/Price").text, "Free");
    const glm::vec2 at = *run->ui.centreOf(*object(heal));
    hold(at);
    frames(3);
    hold(at);
    EXPECT_EQ(text(heal + "/Price").text, "300");
    EXPECT_EQ(store.getInt(keys::kMoney), 1000);
    frames(30);
    hold(at);
    EXPECT_EQ(store.getInt(keys::kMoney), 700);
}

TEST_F(WindowsTest, ATabShowsOnlyItsPageAndItsMarker) {
    launch();
    startRun();
    press(kUpgradeButton);
    // The window opens on its first tab.
    EXPECT_TRUE(shown(kPages + "/WarriorsPage"));
    EXPECT_TRUE(shown(kTabs + "/WarriorsTab/Active"));
    press(kTabs + "/SpellsTab");
    for (size_t i = 0; i < kTabNames.size(); ++i) {
        EXPECT_EQ(shown(kPages + "/" + kTabNames[i] + "Page"), i == 2) << kTabNames[i];
        EXPECT_EQ(shown(kTabs + "/" + kTabNames[i] + "Tab/Active"), i == 2) << kTabNames[i];
    }
    // A tab the window does not have changes nothing.
    windows().WindowTabs(4);
    windows().WindowTabs(-1);
    EXPECT_TRUE(shown(kPages + "/SpellsPage"));
    EXPECT_FALSE(shown(kPages + "/WarriorsPage"));
}

TEST_F(WindowsTest, TheBadgeLightsWhenAnUpgradeFinishesAndGoesOutAtTheNextToggle) {
    launch();
    startRun();
    windows().ActiveNotification();
    EXPECT_TRUE(badge().GetBool("notification"));
    press(kUpgradeButton);  // opening puts it out
    EXPECT_FALSE(badge().GetBool("notification"));
    windows().ActiveNotification();  // an upgrade finishes while the window is open
    EXPECT_TRUE(badge().GetBool("notification"));
    press(kUpgradeWindow + "/Panel/CloseButton");
    EXPECT_FALSE(badge().GetBool("notification"));
}

TEST_F(WindowsTest, AShopWindowPausesAndClosingItReturnsToTheBonusSpeed) {
    launch();
    startRun();
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    press(kGame + "/ExchangeButton");
    EXPECT_TRUE(shown(kGame + "/ExchangeShop"));
    EXPECT_FALSE(shown(kGame + "/GemShop"));
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    press(kGame + "/ExchangeShop/Panel/CloseButton");
    EXPECT_FALSE(shown(kGame + "/ExchangeShop"));
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
    EXPECT_EQ(run->device.hapticTicks(), 0);  // only the upgrade window ticks
    windows().GemShopOpen(9);                 // no such window
    EXPECT_FALSE(windows()._isopengem);
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
}

// An upgrade the player cannot pay opens shop window 0 over the upgrade window; closing the shop must not
// set the game running behind the upgrade window that is still open.
TEST_F(WindowsTest, ClosingOneOfTwoPausingWindowsKeepsTheGameHeld) {
    launch();
    startRun();
    press(kUpgradeButton);
    windows().GemShopOpen(0);
    EXPECT_TRUE(shown(kGame + "/GemShop"));
    press(kGame + "/GemShop/Panel/CloseButton");
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(shown(kUpgradeWindow));
    press(kUpgradeWindow + "/Panel/CloseButton");
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);

    // And the other way round.
    windows().GemShopOpen(0);
    windows().UpgradeWindowsShow();
    windows().UpgradeWindowsShow();
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    windows().GemShopOpen(0);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(WindowsTest, TheFreeGoldWindowTogglesWithoutPausing) {
    launch();
    startRun();
    press(kGame + "/FreeGoldButton");
    EXPECT_TRUE(shown(kGame + "/FreeGoldWindow"));
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    press(kGame + "/FreeGoldWindow/Panel/CloseButton");
    EXPECT_FALSE(shown(kGame + "/FreeGoldWindow"));
    EXPECT_FALSE(windows()._isFreeGoldOpen);
}

TEST_F(WindowsTest, EverySceneStartsWithItsWindowsClosed) {
    launch();
    startRun();
    press(kUpgradeButton);
    windows().GemShopOpen(0);
    windows().FreeGoldWindowShow();
    ASSERT_TRUE(WindowsUI::Isopen);
    reload();
    EXPECT_FALSE(WindowsUI::Isopen);
    EXPECT_FALSE(windows()._isopengem);
    EXPECT_FALSE(windows()._isFreeGoldOpen);
    EXPECT_FALSE(shown(kUpgradeWindow));
}

// ---------------------------------------------------------------- info buttons

TEST_F(WindowsTest, ABoosterOverlayStaysUntilTheFirstMoneyChangeAfterTheSceneStarts) {
    scene["objects"].push_back(json::parse(R"({"name": "Booster", "components": [
        {"class": "BoosterButtonInfo", "fields": {"id": 3, "blockImages": "Booster/Block"}},
        {"class": "ButtonInfo", "fields": {"price": 750}}],
      "children": [{"name": "Block"}]})"));
    launch();
    EXPECT_TRUE(shown("Booster/Block"));  // the starting capital was paid before the booster listened
    EXPECT_EQ(object("Booster")->GetComponent<ButtonInfo>()->_wallet.get(), &wallet());
    frames(10);
    EXPECT_TRUE(shown("Booster/Block"));
    wallet().SetMoney(0);  // a panel's refresh counts as a change
    EXPECT_FALSE(shown("Booster/Block"));
    wallet().SetMoney(5);
    EXPECT_FALSE(shown("Booster/Block"));

    reload();  // a new scene brings the overlay back until the next change
    EXPECT_TRUE(shown("Booster/Block"));
    wallet().SetMoney(-5);
    EXPECT_FALSE(shown("Booster/Block"));
}

TEST(WindowsScene, TheLoaderWantsAMarkerForEveryPage) {
    RegisterGameClasses();
    json scene = DefaultSceneJson();
    std::function<json*(json&)> find = [&](json& objects) -> json* {
        for (auto& o : objects) {
            if (o.contains("components"))
                for (auto& c : o["components"])
                    if (c["class"] == "WindowsUI") return &c;
            if (o.contains("children"))
                if (json* f = find(o["children"])) return f;
        }
        return nullptr;
    };
    json* windows = find(scene["objects"]);
    ASSERT_NE(windows, nullptr);
    (*windows)["fields"]["_buttonActive"].erase(3);
    auto parsed = SceneFile::Parse(scene.dump());
    ASSERT_TRUE(std::holds_alternative<LoadError>(parsed));
    EXPECT_NE(std::get<LoadError>(parsed).message().find("one marker per page"), std::string::npos)
        << std::get<LoadError>(parsed).message();
}

}  // namespace screens_test
