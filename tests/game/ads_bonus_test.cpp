// The timed ad bonuses on the default scene: double speed for its duration in real time, triple money per
// kill, their clocks under the windows, a restart of a running bonus, and the end of both at a reload.
#include "game/battle/enemy.h"
#include "game/screens_fixture.h"

namespace screens_test {

namespace {
const std::string kBonuses = kGame + "/Bonuses";
}

class BonusTest : public ScreensTest {
public:
    void SetUp() override {
        ScreensTest::SetUp();
        store.setInt(keys::kTutorialUI, 1);
    }
    void launchWithDurations(float speed, float money) {
        launch();
        bonuses().generalSpellTimers = {speed, money};
        startRun();
    }
    // An enemy of the run, killed outright; it pays into the wallet as the spawner wires it to.
    void kill() {
        GameObject& o = w->createObject("Victim");
        auto* e = o.AddComponent<Enemy>();
        e->_health = 1;
        e->_wallet = &wallet();
        w->awakePending();
        e->TakeDamage(1000);
    }
    Image& timerOf(const char* bonus) {
        return *object(kBonuses + "/" + bonus + "/Timer")->GetComponent<Image>();
    }
};

TEST_F(BonusTest, DoubleSpeedHoldsForItsDurationInRealTimeThenTheGameRunsAtOne) {
    launchWithDurations(4.0f, 60.0f);
    ASSERT_FALSE(shown(kBonuses + "/SpeedBonus"));
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    EXPECT_TRUE(shown(kBonuses + "/SpeedBonus"));
    const double real0 = w->time().unscaledTime, game0 = w->time().time;
    int frames2x = 0;
    while (timeScale() == 2.0f && frames2x < 1000) {
        frames(1);
        ++frames2x;
        if (frames2x == 120) {
            EXPECT_NEAR(timerOf("SpeedBonus").fillAmount(), 0.5f, 0.01f);
        }
    }
    // 4 s of real time plus the frame that finds the clock run out, all of it at double speed.
    EXPECT_NEAR(frames2x, 241, 1);
    const double real = w->time().unscaledTime - real0;
    EXPECT_NEAR(w->time().time - game0, 2 * real, 1e-6);
    EXPECT_FLOAT_EQ(AdsButton::TimeScaleValue, 1.0f);
    EXPECT_FALSE(shown(kBonuses + "/SpeedBonus"));
    EXPECT_FALSE(bonuses()._isTimeBonus);
    EXPECT_FLOAT_EQ(bonuses()._timer[0], 0.0f);
}

TEST_F(BonusTest, TheMoneyBonusPaysThreePerKillStartsOverWhenTakenAgainAndEndsWithAReload) {
    launchWithDurations(60.0f, 2.0f);
    kill();
    EXPECT_EQ(wallet().GetMoney(), 2001);
    bonuses().UseAdsSpell(AdsButton::kMoneyBonus);
    EXPECT_TRUE(shown(kBonuses + "/MoneyBonus"));
    kill();
    EXPECT_EQ(wallet().GetMoney(), 2004);
    seconds(1.5);
    bonuses().UseAdsSpell(AdsButton::kMoneyBonus);  // back to the full 2 s
    EXPECT_FLOAT_EQ(bonuses()._timer[1], 2.0f);
    seconds(1.5);
    kill();
    EXPECT_EQ(wallet().GetMoney(), 2007);
    seconds(1.0);
    EXPECT_EQ(AdsButton::MoneyBonusX, 1);
    kill();
    EXPECT_EQ(wallet().GetMoney(), 2008);

    bonuses().UseAdsSpell(AdsButton::kMoneyBonus);
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    ASSERT_EQ(AdsButton::MoneyBonusX, 3);
    reload();  // a continue or a restart: a new controller, both bonuses over
    EXPECT_EQ(AdsButton::MoneyBonusX, 1);
    EXPECT_FLOAT_EQ(AdsButton::TimeScaleValue, 1.0f);
    EXPECT_FALSE(shown(kBonuses + "/MoneyBonus"));
    startRun();
    kill();
    EXPECT_EQ(wallet().GetMoney(), 2009);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(BonusTest, TheBonusClocksStandStillUnderTheUpgradeWindowAndRunUnderTheOthers) {
    struct Case {
        const char* window;
        std::function<void(BonusTest&)> open, close;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"upgrade", [](BonusTest& t) { t.windows().UpgradeWindowsShow(); },
         [](BonusTest& t) { t.windows().UpgradeWindowsShow(); }, false},
        {"gem shop", [](BonusTest& t) { t.windows().GemShopOpen(0); },
         [](BonusTest& t) { t.windows().GemShopOpen(0); }, true},
        {"pause", [](BonusTest& t) { t.screen().PauseActive(); },
         [](BonusTest& t) { t.screen().PauseActive(); }, true},
        {"free gold", [](BonusTest& t) { t.windows().FreeGoldWindowShow(); },
         [](BonusTest& t) { t.windows().FreeGoldWindowShow(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        launchWithDurations(10.0f, 10.0f);
        bonuses().UseAdsSpell(AdsButton::kTimeBonus);
        bonuses().UseAdsSpell(AdsButton::kMoneyBonus);
        c.open(*this);
        seconds(3);
        const float expected = c.runs ? 7.0f : 10.0f;
        EXPECT_NEAR(bonuses()._timer[0], expected, 1e-3f);
        EXPECT_NEAR(bonuses()._timer[1], expected, 1e-3f);
        c.close(*this);
        EXPECT_FLOAT_EQ(timeScale(), 2.0f);
    }
}

// The pause window and the shop windows hold the game at 0 while the bonus clocks run on: a bonus that
// ends meanwhile must leave the game held, and the window's close brings it back at speed 1.
TEST_F(BonusTest, ABonusThatEndsOrStartsBehindAPausingWindowLeavesTheGameHeld) {
    launchWithDurations(1.0f, 60.0f);
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);
    press(kGame + "/TopBar/PauseButton");
    seconds(2);
    EXPECT_FALSE(bonuses()._isTimeBonus);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    press(kPauseWindow + "/Panel/ResumeButton");
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);

    windows().GemShopOpen(0);
    bonuses().UseAdsSpell(AdsButton::kTimeBonus);  // an ad watched from the shop
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(shown(kBonuses + "/SpeedBonus"));
    windows().GemShopOpen(0);
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
}

TEST_F(BonusTest, AdsRewardGemsPaysGemsAndUnknownBonusesDoNothing) {
    launchWithDurations(10.0f, 10.0f);
    bonuses().AdsRewardGems(25);
    EXPECT_EQ(wallet().GetGems(), 35);
    for (int id : {-1, 2, 9}) {
        bonuses().UseAdsSpell(id);
        bonuses().UseingBonus(id);
    }
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(AdsButton::MoneyBonusX, 1);
    EXPECT_FALSE(shown(kBonuses + "/SpeedBonus"));
    EXPECT_FALSE(shown(kBonuses + "/MoneyBonus"));
}

}  // namespace screens_test
