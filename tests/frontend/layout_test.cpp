// The default scene's battle drawn at the shapes players hold: portrait phones from 16:9 to 21:9, a 4:3
// tablet and a landscape phone. At each, the HUD stays on the screen and off the lanes' middle, and the
// camera keeps the base, the lanes and every build spot and tower on the screen, clear of the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

    static std::string pathOf(const GameObject& o) {
        std::string path = o.name;
        for (GameObject* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
        return path;
    }
    static bool within(const GameObject* o, const GameObject* root) {
        for (; o; o = o->parent())
            if (o == root) return true;
        return false;
    }
    static bool overlap(const glm::vec4& a, const glm::vec4& b) {
        constexpr float kSlack = 0.5f;
        return a.x + kSlack < b.x + b.z && b.x + kSlack < a.x + a.z && a.y + kSlack < b.y + b.w &&
               b.y + kSlack < a.y + a.w;
    }

    // The rectangles of everything drawn under `root` (the game screen by default), with the object's path.
    std::vector<std::pair<std::string, glm::vec4>> drawnWidgets(
        const std::string& root = screens_test::kGame) {
        std::vector<std::pair<std::string, glm::vec4>> out;
        for (GameObject* o : Ui::drawOrder(*w)) {
            std::string path = pathOf(*o);
            if (path.rfind(root + "/", 0) != 0) continue;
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
    for (float x : {-3.5f, 0.0f, 3.5f})
        for (float y : {0.0f, 3.0f}) spots.push_back({"spawn gate", {x, y, 38}});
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

    // No control covers another: each button or toggle keeps its own place (a badge on a button is its own).
    std::vector<std::pair<GameObject*, glm::vec4>> controls;
    for (GameObject* o : Ui::drawOrder(*w))
        if ((o->GetComponent<Button>() || o->GetComponent<Toggle>()) &&
            pathOf(*o).rfind(screens_test::kGame + "/", 0) == 0)
            if (auto r = run->ui.screenRectOf(*o)) controls.emplace_back(o, *r);
    ASSERT_GT(controls.size(), 12u);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            GameObject *a = controls[i].first, *b = controls[j].first;
            if (within(a, b) || within(b, a)) continue;
            EXPECT_FALSE(overlap(controls[i].second, controls[j].second))
                << pathOf(*a) << " and " << pathOf(*b);
        }

    // The fight, from the squads' line to the spawn gates across both lanes, fills a fair share of the
    // screen: the corners of that stretch of field, projected, span a quadrilateral. The lanes run up the
    // screen, so a squarer screen, and a landscape one most, spends its width on grass beside them.
    {
        const float aspect = screen.y / screen.x;
        const float fair = aspect > 1.5f ? 0.15f : aspect > 1.0f ? 0.1f : 0.035f;
        const float edge = 6.0f, squads = 14.0f, gates = 38.0f;
        std::vector<glm::vec2> c;
        for (glm::vec3 at : {glm::vec3(-edge, 0, squads), glm::vec3(edge, 0, squads),
                             glm::vec3(edge, 0, gates), glm::vec3(-edge, 0, gates)})
            c.push_back(cam->WorldToScreenPoint(at, screen).position);
        float area = 0.0f;
        for (size_t i = 0; i < c.size(); ++i) {
            const glm::vec2 a = c[i], b = c[(i + 1) % c.size()];
            area += a.x * b.y - b.x * a.y;
        }
        const float share = std::abs(area) * 0.5f / (screen.x * screen.y);
        EXPECT_GE(share, fair) << "the fight is a small strip: " << share << " of the screen";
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

// The menu's parts (the title, the best level and its star, the start and settings buttons) keep apart.
TEST_P(LayoutTest, TheMenusPartsKeepApart) {
    // The button a widget belongs to, by path ("" outside every button).
    auto buttonOf = [this](const std::string& path) {
        for (GameObject* o = object(path); o; o = o->parent())
            if (o->GetComponent<Button>()) return pathOf(*o);
        return std::string();
    };
    const auto widgets = drawnWidgets(screens_test::kMenu);
    ASSERT_GT(widgets.size(), 4u);
    for (size_t i = 0; i < widgets.size(); ++i)
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            const std::string &a = widgets[i].first, &b = widgets[j].first;
            if (buttonOf(a) == buttonOf(b) && !buttonOf(a).empty()) continue;  // a button's icon and caption
            EXPECT_FALSE(overlap(widgets[i].second, widgets[j].second)) << a << " and " << b;
        }
}

// Every text of the game screen, its windows and the windows over it is drawn at least 11 dp tall, a
// window shrunk to fit a landscape screen included.
TEST_P(LayoutTest, EveryTextIsAtLeastElevenDpTall) {
    startRun();
    const float dp = fe->dp();
    const float scale = run->ui.scaler.scaleFactor(screenSize());
    const glm::vec2 canvas = run->ui.scaler.canvasSize(screenSize());
    int texts = 0;
    for (GameObject* o : Ui::drawOrder(*w, true)) {
        const Text* t = o->GetComponent<Text>();
        auto* rt = o->GetComponent<RectTransform>();
        if (!t || !rt || t->text.empty() || pathOf(*o).rfind("Canvas/TutorialScreen", 0) == 0) continue;
        ++texts;
        const float px = static_cast<float>(t->fontSize) * scale * rt->FitScale(canvas);
        EXPECT_GE(px, 11.0f * dp - 0.01f) << pathOf(*o) << " is " << px << " px tall";
    }
    EXPECT_GT(texts, 100);
}

// The unit and tower panels leave the running fight in sight, draw over every other control, and give way
// to a window opened from the buttons beside them.
TEST_P(LayoutTest, ThePanelsLeaveTheFightInSight) {
    startRun();
    const glm::vec2 screen = screenSize();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (const std::string& opener : {std::string("UnitsButton0"), std::string("TowersButton")}) {
        SCOPED_TRACE(opener);
        press(screens_test::kGame + "/DefendersUI/" + opener);
        const std::string panel =
            screens_test::kGame +
            (opener == "TowersButton" ? "/DefendersUI/TowersPanel" : "/DefendersUI/AddWarriorsPanel");
        ASSERT_TRUE(shown(panel));
        const glm::vec4 box = *run->ui.screenRectOf(*object(panel));
        for (float x : {-3.5f, 3.5f})
            for (float z : {22.0f, 30.0f, 38.0f}) {
                ScreenPoint p = cam->WorldToScreenPoint(glm::vec3(x, 0, z), screen);
                EXPECT_FALSE(RectContains(box, p.position))
                    << "the panel covers the lane at " << x << "," << z;
            }
        // Drawn after every control outside it, so none of them shows over it.
        const std::vector<GameObject*> order = Ui::drawOrder(*w);
        const auto at = std::find(order.begin(), order.end(), object(panel));
        for (auto it = at; it != order.end(); ++it) {
            GameObject* o = *it;
            if (within(o, object(panel)) || !(o->GetComponent<Button>() || o->GetComponent<Toggle>()))
                continue;
            if (pathOf(*o).rfind(screens_test::kGame + "/", 0) != 0) continue;
            const std::string p = pathOf(*o);
            const bool window =
                p.find("Window/") != std::string::npos || p.find("Shop/") != std::string::npos;
            EXPECT_TRUE(window) << p << " draws over the panel";
        }
        press(screens_test::kGame + "/UpgradeButton");
        EXPECT_TRUE(shown(screens_test::kGame + "/UpgradeWindow"));
        EXPECT_FALSE(shown(panel)) << "the upgrade window opened over the panel";
        press(screens_test::kGame + "/UpgradeWindow/Panel/CloseButton");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Values(glm::ivec2(540, 1170), glm::ivec2(1170, 540),
                                           glm::ivec2(768, 1024), glm::ivec2(1080, 2400)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
