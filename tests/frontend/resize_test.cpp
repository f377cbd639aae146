// The window is resizable: every aspect keeps the scene drawn and the UI anchored.
#include <gtest/gtest.h>

#include "frontend_fixture.h"

namespace lh::test {
namespace {

class ResizeTest : public FrontendTest {};

TEST_F(ResizeTest, TheWindowSurvivesAResizeToAnotherAspect) {
    open();
    load("small.json");
    frames(1);
    render();
    glm::vec4 pauseTall = rectOf("Canvas/TopBar/Pause");

    for (glm::ivec2 next : {glm::ivec2(1170, 540), glm::ivec2(720, 1600), glm::ivec2(300, 300)}) {
        fe->window().resize(next.x, next.y);
        frames(1);
        render();
        SCOPED_TRACE(std::to_string(next.x) + "x" + std::to_string(next.y));
        EXPECT_EQ(size, next);
        EXPECT_EQ(run->screen.size(), glm::vec2(next));
        EXPECT_EQ(fe->lastFrame().sceneSize, next);
        // Still the block in the middle of the field (a landscape window lays the UI over part of it).
        glm::vec2 at = screenOf(glm::vec3(0, 1, 0));
        int red = 0;
        for (int dy = -40; dy <= 40; dy += 4)
            for (int dx = -40; dx <= 40; dx += 4) {
                Rgba c = pixel(at + glm::vec2(dx, dy));
                if (c.r > 120 && c.g < c.r / 2 && c.b < c.r / 2) ++red;
            }
        EXPECT_GT(red, 40);
        // The pause button keeps to the top-right corner, scaled with the width.
        glm::vec4 pause = rectOf("Canvas/TopBar/Pause");
        float scale = static_cast<float>(next.x) / 540.0f;
        EXPECT_NEAR(pause.z, pauseTall.z * scale, 1.0f);
        EXPECT_NEAR(static_cast<float>(next.x) - (pause.x + pause.z), 540.0f - (pauseTall.x + pauseTall.z),
                    60.0f * scale);
        // Its plate is drawn there: the dark blue of an icon button, not the bar behind it.
        Rgba plate = pixel({pause.x + pause.z * 0.12f, pause.y + pause.w * 0.5f});
        EXPECT_GT(plate.b, plate.r + 10) << plate.r << "," << plate.g << "," << plate.b;
    }
}

}  // namespace
}  // namespace lh::test
