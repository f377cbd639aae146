// The window's power use: the menu, which hides the battle under an opaque backdrop and stands still, is
// drawn once and then neither drawn nor presented until something on it changes; a running battle is drawn
// every frame.
#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend.h"
#include "frontend/frontend_fixture.h"
#include "frontend/windowed_run.h"
#include "game/screens_fixture.h"
#include "game/state/saved_keys.h"

namespace {

using namespace lh;

class FramePaceTest : public test::WindowedRun {
protected:
    void SetUp() override { openAndLaunch(); }
    // One frame of the window loop: a step of the game, then its drawing.
    const FrameStats& frame() {
        frames(1);
        fe->render(*w);
        return fe->lastFrame();
    }
};

TEST_F(FramePaceTest, AStillMenuIsDrawnOnceAndABattleEveryFrame) {
    const FrameStats first = frame();
    EXPECT_FALSE(first.unchanged);
    EXPECT_TRUE(first.sceneHidden);  // the backdrop covers the battle: no 3D pass
    EXPECT_EQ(first.instances, 0u);
    EXPECT_GT(first.drawCalls, 0);
    std::vector<uint8_t> firstPixels;
    glm::ivec2 size;
    ASSERT_TRUE(fe->readPixels(firstPixels, size));
    for (int i = 0; i < Frontend::kStillFrames + 5; ++i) {
        const FrameStats& s = frame();
        ASSERT_TRUE(s.unchanged) << "frame " << i;
        EXPECT_EQ(s.drawCalls, 0);
    }
    EXPECT_GE(fe->stillFrames(), Frontend::kStillFrames);
    std::vector<uint8_t> still;
    ASSERT_TRUE(fe->readPixels(still, size));
    EXPECT_EQ(still, firstPixels);  // what the screen shows is the frame drawn first

    // The start button hidden and shown again: both changes are drawn, the second although it brings back
    // a frame the view has built before, and the screen ends as it began.
    GameObject* start = object(screens_test::kMenu + "/StartButton");
    ASSERT_NE(start, nullptr);
    start->SetActive(false);
    EXPECT_FALSE(frame().unchanged);
    start->SetActive(true);
    EXPECT_FALSE(frame().unchanged);
    EXPECT_TRUE(frame().unchanged);
    ASSERT_TRUE(fe->readPixels(still, size));
    EXPECT_EQ(still, firstPixels);

    // A finger on the start button changes its look: drawn at once.
    run->input.fingerDown(0, *run->ui.centreOf(*start));
    EXPECT_FALSE(frame().unchanged);
    EXPECT_EQ(fe->stillFrames(), 0);
    run->input.fingerUp(0);
    frames(2);

    // The battle moves: every frame is drawn.
    ASSERT_TRUE(shown(screens_test::kGame));
    int drawn = 0;
    for (int i = 0; i < 60; ++i) drawn += frame().unchanged ? 0 : 1;
    EXPECT_EQ(drawn, 60);
    EXPECT_FALSE(fe->lastFrame().sceneHidden);
    EXPECT_GT(fe->lastFrame().instances, 100u);
}

}  // namespace
