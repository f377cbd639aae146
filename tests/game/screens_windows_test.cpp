// The overlay windows on the default scene: pausing and resuming at the bonus speed, the tabs, the badge,
// the shop and free-gold windows, the info controllers on buttons and the scene check of the tabs.
#include "game/powers/button_info.h"
#include "game/screens_fixture.h"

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
