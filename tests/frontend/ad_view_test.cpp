// The ad view in the window: an ad on screen covers the game, takes every tap, and its close button ends
// the ad early (nothing granted, once it has said so) before the video's end and as watched after it; at
// the end the ad closes itself.
#include "frontend/ad_view.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "platform/ads/ad_service.h"
#include "platform/animation/animator.h"
#include "platform/random/random.h"

namespace lh::test {
namespace {

class AdViewTest : public FrontendTest {
protected:
    void SetUp() override {
        open();
        load("small.json");
        world().setService<Random>(&random);
        ads.attach(world());
        ads.OnRewardedAdReceivedRewardEvent.add([this](const AdUnitId&, const AdReward&) { ++rewards; });
        ads.OnRewardedAdHiddenEvent.add([this](const AdUnitId&) { ++hidden; });
        ads.SetSdkKey(ads.account().sdkKey);
        ads.InitializeSdk();
        frames(1);
        ads.LoadRewardedAd(ads.account().rewardedAdUnitId);
        frames(1);
        ASSERT_TRUE(ads.IsRewardedAdReady(ads.account().rewardedAdUnitId));
    }
    void TearDown() override {
        ads.detach(world());
        FrontendTest::TearDown();
    }
    void show() {
        ads.ShowRewardedAd(ads.account().rewardedAdUnitId);
        frames(1);
        ASSERT_NE(ads.adOnScreen(), nullptr);
    }
    void tap(glm::vec2 px) {
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 4;
            glm::vec2 d(fe->window().drawableSize());
            e.tfinger.x = px.x / d.x;
            e.tfinger.y = px.y / d.y;
            e.tfinger.windowID = fe->window().id();
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            frames(1);
        }
        frames(1);
    }
    glm::vec4 closeButton() { return LayoutAdView(glm::vec2(fe->window().drawableSize()), fe->dp()).close; }
    glm::vec2 centreOf(const glm::vec4& r) { return {r.x + r.z / 2, r.y + r.w / 2}; }

    Random random{5};
    AdService ads;
    int rewards = 0;
    int hidden = 0;
};

TEST_F(AdViewTest, AnAdCoversTheGameAndTakesItsTaps) {
    const glm::vec2 pause = centreOf(rectOf("Canvas/TopBar/Pause"));
    render();
    const Rgba game = pixel(pause);
    show();
    render();
    EXPECT_TRUE(fe->adView().silenced());
    const Rgba covered = pixel(pause);
    EXPECT_NE(covered.r + covered.g + covered.b, game.r + game.g + game.b);
    EXPECT_LT(covered.r + covered.g + covered.b, 40);    // the dark backdrop
    tap(glm::vec2(fe->window().drawableSize()) / 2.0f);  // on the video
    EXPECT_NE(ads.adOnScreen(), nullptr);
    // The game's pause button lies under the close button: the taps close the ad, and the game sees none.
    tap(pause);
    tap(pause);
    EXPECT_EQ(ads.adOnScreen(), nullptr);
    EXPECT_EQ(run->ui.presses(), 0);
    EXPECT_EQ(object("Enemy").GetComponent<Animator>()->triggerCount("attack"), 0);
}

TEST_F(AdViewTest, TheCloseButtonGivesUpTheRewardBeforeTheEndAndTakesItAfter) {
    show();
    frames(60);  // a second of the video
    tap(centreOf(closeButton()));
    ASSERT_NE(ads.adOnScreen(), nullptr) << "the first early close only warns";
    EXPECT_TRUE(fe->adView().closeTapped(*ads.adOnScreen()));
    EXPECT_EQ(AdCountdownText(*ads.adOnScreen(), true), "No reward: watch to the end");
    tap(centreOf(closeButton()));
    EXPECT_EQ(ads.adOnScreen(), nullptr);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(hidden, 1);
    render();
    EXPECT_FALSE(fe->adView().silenced());

    ads.LoadRewardedAd(ads.account().rewardedAdUnitId);  // as the broker does once an ad is hidden
    frames(1);
    show();
    ads.advanceAd(ads.adOnScreen()->length);
    EXPECT_EQ(AdCountdownText(*ads.adOnScreen()), "Reward earned");
    tap(centreOf(closeButton()));
    EXPECT_EQ(ads.adOnScreen(), nullptr);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(hidden, 2);

    // Watched to the end and left alone: "Reward earned" a moment, then the ad closes itself.
    ads.LoadRewardedAd(ads.account().rewardedAdUnitId);
    frames(1);
    show();
    ads.advanceAd(ads.adOnScreen()->length);
    AdView view;               // as the window's view runs it, on a clock of the test's own
    const double end = 100.0;  // the wall clock's seconds as the drawn frames give them
    view.update(&world(), end);
    view.update(&world(), end + AdView::kShowEarned - 0.1);
    EXPECT_NE(ads.adOnScreen(), nullptr) << "\"Reward earned\" shows a moment first";
    view.update(&world(), end + AdView::kShowEarned);
    EXPECT_EQ(ads.adOnScreen(), nullptr);
    frames(1);  // the events reach the game on the main loop
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(hidden, 3);
}

TEST(AdCountdownTest, TheCountdownRoundsUpToTheWholeSecond) {
    AdOnScreen ad;
    ad.length = 30;
    for (auto [left, text] : {std::pair{30.0, "Reward in 30 s"}, std::pair{12.2, "Reward in 13 s"},
                              std::pair{0.01, "Reward in 1 s"}, std::pair{0.0, "Reward earned"}}) {
        ad.timeLeft = left;
        EXPECT_EQ(AdCountdownText(ad), text);
    }
}

}  // namespace
}  // namespace lh::test
