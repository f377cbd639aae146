// SDL's events, pushed as the system would deliver them, drive the game's Input and the Ui's presses.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "frontend/input_bridge.h"
#include "frontend_fixture.h"
#include "platform/animation/animator.h"
#include "platform/ui/ui.h"

namespace lh::test {
namespace {

// Pushes SDL finger, mouse and key events into SDL's own queue and checks what they do to the
// run's Input, its Ui presses and the triggers of the enemy's Animator. The event helpers only
// queue; the events reach the game when frames() pumps the queue and then steps the world. A test
// therefore chooses, by where it calls frames(), which events share a step. SetUp loads a fresh
// small scene for each test, so counts start anew.
class InputTest : public FrontendTest {
protected:
    void SetUp() override {
        open();
        load("small.json");
        frames(1);
    }

    // SDL gives finger positions as fractions of the window, so pixels are divided by the drawable
    // size: on a window 540 px wide, x = 270 is sent as 0.5.
    void finger(Uint32 type, SDL_FingerID id, glm::vec2 px) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        glm::vec2 d(fe->window().drawableSize());
        e.tfinger.x = px.x / d.x;
        e.tfinger.y = px.y / d.y;
        e.tfinger.windowID = fe->window().id();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void mouse(Uint32 type, glm::vec2 px) {
        SDL_Event e{};
        e.type = type;
        // Mouse events that SDL makes up from touches carry SDL_TOUCH_MOUSEID here; 0 marks a real
        // mouse.
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.windowID = fe->window().id();
        // Window coordinates; the offscreen window has one pixel per coordinate.
        e.button.x = static_cast<int>(px.x);
        e.button.y = static_cast<int>(px.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    void key(Uint32 type, SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        e.key.windowID = fe->window().id();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // The rectangle is x, y, width, height. For an unknown path rectOf records a failure and
    // returns zeros, so the test goes on with the point (0, 0).
    glm::vec2 centre(const std::string& path) {
        glm::vec4 r = rectOf(path);
        return glm::vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    }

    Animator& enemyAnimator() { return *object("Enemy").GetComponent<Animator>(); }

    // Down and up go into separate frames, so the game steps once with the finger held before it
    // sees the lift.
    void tap(glm::vec2 p) {
        finger(SDL_FINGERDOWN, 7, p);
        frames(1);
        finger(SDL_FINGERUP, 7, p);
        frames(2);
    }
};

TEST_F(InputTest, AFingerOnAButtonStartsWhatItBindsTo) {
    tap(centre("Canvas/TopBar/Pause"));
    EXPECT_EQ(enemyAnimator().triggerCount("attack"), 1);
    EXPECT_EQ(run->ui.presses(), 1);
}

TEST_F(InputTest, APressNeedsTheLiftOnTheSameButton) {
    finger(SDL_FINGERDOWN, 3, centre("Canvas/TopBar/Pause"));
    frames(1);
    // Move and lift are pumped in the same frame, so the press has to be dropped even though no
    // step runs between them.
    finger(SDL_FINGERMOTION, 3, glm::vec2(270, 600));
    finger(SDL_FINGERUP, 3, glm::vec2(270, 600));
    frames(2);
    EXPECT_EQ(enemyAnimator().triggerCount("attack"), 0);
}

TEST_F(InputTest, FingersAreTrackedApartAndTheMouseIsOneMore) {
    finger(SDL_FINGERDOWN, 11, glm::vec2(100, 600));
    finger(SDL_FINGERDOWN, 12, glm::vec2(400, 700));
    frames(1);
    EXPECT_EQ(run->input.touchCount(), 2);
    EXPECT_NEAR(glm::distance(run->input.pointerPosition(), glm::vec2(100, 600)), 0.0f, 0.01f);
    finger(SDL_FINGERMOTION, 12, glm::vec2(420, 720));
    frames(1);
    // Calling back() on an empty list is undefined, so the test stops here if no touch is left.
    ASSERT_NE(run->input.touches().size(), 0u);
    EXPECT_NEAR(glm::distance(run->input.touches().back().position, glm::vec2(420, 720)), 0.0f, 0.01f);
    finger(SDL_FINGERUP, 11, glm::vec2(100, 600));
    finger(SDL_FINGERUP, 12, glm::vec2(420, 720));
    frames(2);
    EXPECT_EQ(run->input.touchCount(), 0);

    mouse(SDL_MOUSEBUTTONDOWN, centre("Canvas/TopBar/Pause"));
    frames(1);
    EXPECT_EQ(run->input.touchCount(), 1);
    mouse(SDL_MOUSEBUTTONUP, centre("Canvas/TopBar/Pause"));
    frames(2);
    EXPECT_EQ(enemyAnimator().triggerCount("attack"), 1);
}

TEST_F(InputTest, KeysArePressesAndRepeatsAreNot) {
    key(SDL_KEYDOWN, SDLK_n);
    frames(1);
    EXPECT_TRUE(run->input.keyPressed("N"));
    key(SDL_KEYDOWN, SDLK_n, true);
    frames(1);
    EXPECT_FALSE(run->input.keyPressed("N"));
    EXPECT_TRUE(run->input.keyHeld("N"));
    // N's release and the Escape press arrive in one frame, and both must take effect.
    key(SDL_KEYUP, SDLK_n);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    frames(1);
    EXPECT_TRUE(run->input.backPressed());
    EXPECT_FALSE(run->input.keyHeld("N"));
    EXPECT_EQ(InputBridge::KeyName(SDLK_AC_BACK), Input::kBackKey);
}

// The tiny button is 20 px wide here; 48 dp is 60 px on this window.
TEST_F(InputTest, SmallControlsCatchTapsWithin48Dp) {
    glm::vec4 r = rectOf("Canvas/Tiny");
    ASSERT_LT(r.z, Ui::kMinTargetDp * fe->dp());
    glm::vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    tap(c + glm::vec2(0.0f, r.w * 0.5f + 8.0f));  // just below its edge, within reach
    EXPECT_EQ(enemyAnimator().triggerCount("attack1"), 1);
    // A 60 px target centred on the button reaches 30 px to each side; this tap lands 60 px from
    // the centre.
    tap(c + glm::vec2(-Ui::kMinTargetDp * fe->dp(), 0.0f));  // out of reach: a tap on the battlefield
    EXPECT_EQ(enemyAnimator().triggerCount("attack1"), 1);
    tap(c);
    // Trigger counts add up over the test, so 2 means this tap added one and the tap out of reach
    // added none.
    EXPECT_EQ(enemyAnimator().triggerCount("attack1"), 2);
    // Led on at the edge, the finger slides round the button and lifts still within reach: it stays on it.
    glm::vec2 side = c + glm::vec2(r.z * 0.5f + 8.0f, 0.0f);
    finger(SDL_FINGERDOWN, 7, c + glm::vec2(0.0f, r.w * 0.5f + 8.0f));
    frames(1);
    finger(SDL_FINGERMOTION, 7, side);
    finger(SDL_FINGERUP, 7, side);
    frames(2);
    EXPECT_EQ(enemyAnimator().triggerCount("attack1"), 3);
}

TEST_F(InputTest, EventsBetweenRunsAreDropped) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_n;
    // The event goes straight to the window, bypassing SDL's queue; the frame after it shows that
    // nothing was kept for the next world.
    fe->handleEvent(e, nullptr);  // no world: nothing to feed, nothing to break
    frames(1);
    EXPECT_FALSE(run->input.keyPressed("N"));
}

}  // namespace
}  // namespace lh::test
