// A run of the default scene drawn by a hidden window on the offscreen driver: the screens fixture with the
// front end open and a returning player's save launched. Tests of what the window shows of a real run
// derive from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/frontend.h"
#include "game/screens_fixture.h"
#include "game/state/saved_keys.h"

namespace lh::test {

class WindowedRun : public screens_test::ScreensTest {
protected:
    // Sets the fixture up, opens a hidden window of `size` (0 by 0: the default) and launches a save whose
    // tutorial is done. Call it from SetUp; a failure to open the window fails the test there.
    void openAndLaunch(glm::ivec2 size = {0, 0}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ScreensTest::SetUp();
        FrontendOptions o;
        if (size.x > 0 && size.y > 0) {
            o.window.width = size.x;
            o.window.height = size.y;
        }
        o.window.hidden = true;
        o.audio = false;
        fe = std::make_unique<Frontend>(o);
        std::string error;
        ASSERT_TRUE(fe->open(error)) << error;
        store.setInt(keys::kTutorialUI, 1);
        launch();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        fe.reset();
    }

    std::unique_ptr<Frontend> fe;
};

}  // namespace lh::test
