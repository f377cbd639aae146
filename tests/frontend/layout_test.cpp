// The default scene's battle drawn at the shapes players hold: portrait phones from 16:9 to 21:9, a 4:3
// tablet and a landscape phone. At each, the HUD stays on the screen and off the lanes' middle, and the
// camera keeps the base, the lanes and every build spot and tower on the screen, clear of the HUD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/frontend_fixture.h"
#include "frontend/windowed_run.h"
#include "game/defenders/artillery.h"
#include "game/defenders/turret.h"
#include "game/screens_fixture.h"
#include "game/state/saved_keys.h"
#include "platform/camera/camera.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace {

using namespace lh;

class LayoutTest : public test::WindowedRun, public ::testing::WithParamInterface<glm::ivec2> {
protected:
    void SetUp() override {
        openAndLaunch(GetParam());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run->screen.setSize(GetParam().x, GetParam().y));
    }

    glm::vec2 screenSize() const { return glm::vec2(GetParam()); }

    // The rectangles of everything the game screen draws, windows closed, with the object's path.
    std::vector<std::pair<std::string, glm::vec4>> drawnWidgets() {
        std::vector<std::pair<std::string, glm::vec4>> out;
        for (GameObject* o : Ui::drawOrder(*w)) {
            std::string path = o->name;
            for (GameObject* p = o->parent(); p; p = p->parent()) path = p->name + "/" + path;
            if (path.rfind(screens_test::kGame + "/", 0) != 0) continue;
            auto* img = o->GetComponent<Image>();
            auto* text = o->GetComponent<Text>();
            auto* bar = o->GetComponent<ProgressBar>();
            bool draws = (img && img->enabled()) || (bar && bar->enabled()) ||
                         (text && text->enabled() && !text->text.empty());
            if (!draws) continue;
            if (auto r = run->ui.screenRectOf(*o)) out.emplace_back(path, *r);
        }
        return out;
    }
};

TEST_P(LayoutTest, TheHudKeepsOffTheFieldAndTheCameraFramesIt) {
    startRun();
    press(screens_test::kGame + "/DefendersUI/TowersButton");
    press(screens_test::kGame + "/DefendersUI/TowersPanel/Close");
    seconds(3);
    const glm::vec2 screen = screenSize();
    const auto widgets = drawnWidgets();
    ASSERT_GT(widgets.size(), 20u);
    for (const auto& [path, r] : widgets) {
        SCOPED_TRACE(path);
        EXPECT_GE(r.x, -0.5f);
        EXPECT_GE(r.y, -0.5f);
        EXPECT_LE(r.x + r.z, screen.x + 0.5f);
        EXPECT_LE(r.y + r.w, screen.y + 0.5f);
    }

    // The lanes' middle from near the base to near the spawn gates, the base, the build spots and the
    // towers' places (with the width of what stands on them).
    struct Spot {
        std::string what;
        glm::vec3 at;
    };
    std::vector<Spot> spots;
    for (float x : {-3.5f, 3.5f})
        for (float z : {2.0f, 8.0f, 14.0f, 20.0f, 26.0f}) spots.push_back({"lane", {x, 0, z}});
    spots.push_back({"base", {0, 0, -3}});
    spots.push_back({"base roof", {0, 3, -3}});
    for (ZenitkaBuild* b : w->FindObjectsOfType<ZenitkaBuild>(true))
        for (float dx : {-1.5f, 0.0f, 1.5f})
            spots.push_back(
                {"build spot " + b->gameObject().name, b->transform().position() + glm::vec3(dx, 0, 0)});
    for (Artillery* a : w->FindObjectsOfType<Artillery>(true))
        for (float dx : {-1.0f, 1.0f})
            spots.push_back(
                {"tower " + a->gameObject().name, a->transform().position() + glm::vec3(dx, 0, 0)});
    ASSERT_GT(spots.size(), 16u);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << s.what << " at " << s.at.x << "," << s.at.z);
        ScreenPoint p = cam->WorldToScreenPoint(s.at, screen);
        ASSERT_TRUE(p.inFront);
        EXPECT_TRUE(RectContains(glm::vec4(0, 0, screen), p.position)) << p.position.x << "," << p.position.y;
        for (const auto& [path, r] : widgets) EXPECT_FALSE(RectContains(r, p.position)) << "under " << path;
    }

    // Every window and panel, opened, fits on the screen with every control in it.
    int windows = 0;
    for (FitOnScreen* fit : w->FindObjectsOfType<FitOnScreen>(true)) {
        ++windows;
        std::vector<GameObject*> todo{&fit->gameObject()};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            for (ObjectId id : o->children())
                if (GameObject* c = w->get(id)) todo.push_back(c);
            auto* rt = o->GetComponent<RectTransform>();
            if (!rt || !(o == &fit->gameObject() || o->GetComponent<Button>())) continue;
            SCOPED_TRACE(o->name + " in " + fit->gameObject().parent()->name);
            glm::vec4 r = rt->ScreenRect(screen, run->ui.scaler);
            EXPECT_GE(r.x, -0.5f);
            EXPECT_GE(r.y, -0.5f);
            EXPECT_LE(r.x + r.z, screen.x + 0.5f);
            EXPECT_LE(r.y + r.w, screen.y + 0.5f);
        }
    }
    EXPECT_GE(windows, 8);

    fe->render(*w);
    EXPECT_LE(fe->lastFrame().drawCalls, 60);
    EXPECT_EQ(fe->lastFrame().screenSize, GetParam());
    if (const char* dir = std::getenv("LANEHOLD_TEST_SHOTS")) {
        std::string error;
        fe->writePng(std::string(dir) + "/layout-" + std::to_string(GetParam().x) + "x" +
                         std::to_string(GetParam().y) + ".png",
                     error);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Values(glm::ivec2(540, 1170), glm::ivec2(1170, 540),
                                           glm::ivec2(768, 1024), glm::ivec2(1080, 2400)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
