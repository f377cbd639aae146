// Input as frames see it: fingers fed between frames appear for exactly as many frames as they are held,
// lifts and presses never collapse into one frame, the pointer follows the first finger, keys are pressed
// for one frame. Also the screen and device settings the game reads.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/world.h"
#include "platform/screen/screen.h"

namespace lh {
namespace {

// Each test measures time in whole steps of this length, so its expectations read as frame numbers
// and not as seconds.
constexpr double kStep = 1.0 / 60.0;

// What the scene's per-frame steps see, frame by frame.
class InputProbe : public Component {
    LH_COMPONENT(InputProbe)
public:
    // Gets one entry per frame, even when no finger is down, so an index here is a frame index.
    std::vector<int> counts;
    // Frames without finger 0 and without a lift add nothing, so this list can be shorter than
    // counts.
    std::vector<TouchPhase> phases;
    std::vector<int> released;
    // A lifted finger has already left touchCount and findTouch when the step runs, and shows for
    // that one frame in endedTouches. Both places are read so that a touch's whole life, Began to
    // Ended, lands in phases in order.
    void OnUpdate() override {
        Input* in = world().service<Input>();
        counts.push_back(in->touchCount());
        if (const Touch* t = in->findTouch(0)) phases.push_back(t->phase);
        for (const Touch& t : in->endedTouches()) {
            released.push_back(t.fingerId);
            phases.push_back(t.phase);
        }
    }
};

class InputTest : public ::testing::Test {
protected:
    // The world must know the input before it steps, because the probe looks the service up in
    // each update without a null check. awakePending readies the new component before the first
    // frame.
    InputTest() {
        input.attach(w);
        probe = w.createObject("Probe").AddComponent<InputProbe>();
        w.awakePending();
    }
    // Stepping the world is also what applies the queued events: nothing here advances the input
    // by itself.
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kStep);
    }
    // Declared before the world, so it is destroyed after it, and the attached input outlives the
    // world that uses it.
    Input input;
    World w;
    // Points at a component held by an object of the world above, so it is good for as long as
    // that object is.
    InputProbe* probe = nullptr;
};

TEST_F(InputTest, FingerHeldThreeFramesIsSeenThreeFramesAndNotTheFourth) {
    input.fingerDown(0, {10, 20});
    frames(3);
    input.fingerUp(0);
    // The first of these frames applies the lift: the count falls to 0 and Ended is recorded. The
    // second finds nothing left, which gives five counts but four phases.
    frames(2);
    EXPECT_EQ(probe->counts, (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(probe->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary,
                                                      TouchPhase::Stationary, TouchPhase::Ended}));
    EXPECT_EQ(probe->released, std::vector<int>{0});
}

TEST_F(InputTest, DownAndUpBetweenTheSameTwoFramesStillShowOneFrame) {
    input.fingerDown(0, {10, 20});
    input.fingerUp(0);
    input.fingerDown(0, {30, 40});  // and a second tap before anything ran
    input.fingerUp(0);
    frames(5);
    // Four queued events spread over four frames: down (1), lift (0), down (1), lift (0), then an
    // idle frame. The second press waits for frame 3, as joining the first lift in frame 2 would
    // hide the gap between the taps.
    EXPECT_EQ(probe->counts, (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(30, 40));
}

TEST_F(InputTest, MovesUpdatePositionDeltaAndPhase) {
    input.fingerDown(0, {100, 100});
    input.fingerMove(0, {110, 100});  // moves in the first frame keep it Began
    frames(1);
    const Touch* t = input.findTouch(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);
    EXPECT_EQ(t->position, glm::vec2(110, 100));
    EXPECT_EQ(t->startPosition, glm::vec2(100, 100));
    input.fingerMove(0, {130, 90});
    input.fingerMove(0, {140, 80});
    frames(1);
    t = input.findTouch(0);
    EXPECT_EQ(t->phase, TouchPhase::Moved);
    // Both moves of the frame add up: from (110, 100) through (130, 90) to (140, 80) is (30, -20),
    // not just the last hop of (10, -10).
    EXPECT_EQ(t->deltaPosition, glm::vec2(30, -20));
    // A lift may carry its own place, which becomes the ended touch's final position, while the
    // start stays where the finger went down.
    input.fingerUp(0, {150, 70});
    frames(1);
    ASSERT_EQ(input.endedTouches().size(), 1u);
    EXPECT_EQ(input.endedTouches()[0].position, glm::vec2(150, 70));
    EXPECT_EQ(input.endedTouches()[0].startPosition, glm::vec2(100, 100));
    EXPECT_TRUE(input.pointerReleased());
    frames(1);
    EXPECT_FALSE(input.pointerReleased());
}

TEST_F(InputTest, PointerFollowsTheFirstFingerAndStaysWhereItLeft) {
    // The higher id goes down first on purpose: the pointer must follow the order of presses, not
    // the smallest finger id.
    input.fingerDown(3, {10, 10});
    frames(1);
    EXPECT_TRUE(input.pointerPressed());
    input.fingerDown(1, {500, 500});
    frames(1);
    EXPECT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 10));
    EXPECT_TRUE(input.pointerPressed());  // finger 1 began
    input.fingerUp(3);
    frames(1);
    // The pointer passes to finger 1 and jumps to (500, 500), but taking over a finger that was
    // already down is not a press.
    EXPECT_FALSE(input.pointerPressed());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(500, 500));
    input.fingerUp(1);
    frames(1);
    EXPECT_FALSE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(500, 500));
}

TEST_F(InputTest, OddEventsAreIgnoredOrReadAsMoves) {
    input.fingerUp(7);              // never went down
    input.fingerMove(8, {1, 1});    // never went down
    input.fingerDown(9, {NAN, 5});  // not a place on the screen
    input.fingerDown(0, {10, 10});
    frames(1);
    // Of the four events fed, just finger 0's press counts.
    EXPECT_EQ(input.touchCount(), 1);
    input.fingerDown(0, {20, 20});  // already down: a move
    frames(1);
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.findTouch(0)->position, glm::vec2(20, 20));
    EXPECT_EQ(input.findTouch(0)->startPosition, glm::vec2(10, 10));
}

// Feeds a finger from inside a frame, as a window callback might while the frame runs.
class LateFeeder : public Component {
    LH_COMPONENT(LateFeeder)
public:
    void OnUpdate() override {
        // The frame count is already 1 while the first step runs, so the finger is fed once, after
        // that frame's input was applied.
        if (world().time().frameCount == 1) world().service<Input>()->fingerDown(5, {1, 2});
    }
};

TEST_F(InputTest, EventsFedDuringAFrameWaitForTheNext) {
    w.createObject("Feeder").AddComponent<LateFeeder>();
    // The feeder was added after the fixture's own awakePending call, so it needs another.
    w.awakePending();
    frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    frames(1);
    EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(InputTest, KeysArePressedForOneFrameAndHeldUntilReleased) {
    input.keyDown("n");
    input.keyDown("Back");
    frames(1);
    EXPECT_TRUE(input.keyPressed("N"));
    EXPECT_TRUE(input.keyHeld("n"));
    EXPECT_TRUE(input.backPressed());
    EXPECT_TRUE(input.keyPressed("escape"));
    EXPECT_FALSE(input.keyPressed("M"));
    frames(1);
    EXPECT_FALSE(input.keyPressed("N"));
    EXPECT_FALSE(input.backPressed());
    EXPECT_TRUE(input.keyHeld("N"));
    input.keyUp("N");
    // Back was not released since the first frame, yet this counts as a new press: Escape and Back
    // are one key, and a further down event while it is held sets pressed again.
    input.keyDown("Escape");
    frames(1);
    EXPECT_FALSE(input.keyHeld("N"));
    EXPECT_TRUE(input.backPressed());
}

// Reading compares names without building them: every spelling the press side accepts must match, and only
// it.
TEST_F(InputTest, KeyQueriesMatchTheWholeNameInAnyCase) {
    input.keyDown("Escape");
    input.keyDown("f1");
    input.keyDown("Space");
    frames(1);
    // The false cases sit just beside real names: "F" and "F10" are one character off the held
    // "F1", and "BAC" and "BACKS" do the same for the alias of Escape.
    const struct {
        const char* query;
        bool pressed;
    } cases[] = {
        {"ESCAPE", true}, {"escape", true}, {"back", true}, {"BACK", true},   {"Back", true},
        {"F1", true},     {"f1", true},     {"F", false},   {"F10", false},   {"SPACE", true},
        {"spac", false},  {"", false},      {"BAC", false}, {"BACKS", false}, {"ESCAPES", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input.keyPressed(c.query), c.pressed) << c.query;
        // Held and pressed agree in the frame of the press, so one expected value serves both
        // queries.
        EXPECT_EQ(input.keyHeld(c.query), c.pressed) << c.query;
    }
    frames(1);
    EXPECT_FALSE(input.keyPressed("F1"));
    EXPECT_TRUE(input.keyHeld("f1"));
    EXPECT_TRUE(input.keyHeld("back"));
}

TEST_F(InputTest, ClearForgetsFingersKeysAndQueuedEvents) {
    input.fingerDown(0, {1, 1});
    input.keyDown("N");
    frames(1);
    // Still queued when clear runs, whereas finger 0 and N were applied a frame earlier, so both
    // kinds of state are covered.
    input.fingerDown(1, {2, 2});
    input.clear();
    frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.keyHeld("N"));
    // Clearing does not cut the input off from the world: it still marks the new frame as applied.
    EXPECT_EQ(input.appliedFrame(), w.time().frameCount);
}

TEST(ScreenDeviceTest, SettingsAndRequestsAreRecorded) {
    Screen screen;
    EXPECT_EQ(screen.size(), glm::vec2(1080, 2340));
    EXPECT_FALSE(screen.hasRenderResolution());
    EXPECT_FALSE(screen.SetResolution(0, 2773));
    EXPECT_TRUE(screen.SetResolution(1280, 2773, true));
    EXPECT_EQ(screen.renderResolution(), glm::ivec2(1280, 2773));
    EXPECT_EQ(screen.size(), glm::vec2(1080, 2340));  // the display itself is unchanged
    // The refused zero width is not counted, so one change remains.
    EXPECT_EQ(screen.resolutionChanges(), 1);
    screen.sleepTimeout = Screen::kNeverSleep;
    screen.setDpi(-3.0f);
    EXPECT_GT(screen.dpi(), 0.0f);

    Device device;
    EXPECT_TRUE(device.isReachable());  // no reachability linked: a local-area network
    Reachability network;
    device.linkReachability(&network);
    // Set after linking, so the device must ask the linked object at each query and not keep the
    // answer it had at link time.
    network.set(NetworkReachability::NotReachable);
    EXPECT_FALSE(device.isReachable());
    network.set(NetworkReachability::ViaCarrierDataNetwork);
    EXPECT_TRUE(device.isReachable());
    device.Vibrate();
    device.Vibrate();
    EXPECT_EQ(device.hapticTicks(), 2);
    int handled = 0;
    device.setQuitHandler([&] { ++handled; });
    EXPECT_FALSE(device.quitRequested());
    device.Quit();
    EXPECT_TRUE(device.quitRequested());
    // The handler has run by the time Quit returns; no frame is needed in between.
    EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace lh
