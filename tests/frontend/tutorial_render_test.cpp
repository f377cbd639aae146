// The tutorial drawn in the window on the default scene: at three of its steps the pointer's arrow stands
// on the control it points at, and the hint above reads as light text on a dark panel.
#include <gtest/gtest.h>

#include <memory>

#include "frontend_fixture.h"
#include "game/progression/tutorial.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/platform_run.h"
#include "platform/random/random.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"

namespace lh::test {
namespace {

// The default scene as a first launch runs it: a fresh save with today's bonus already taken, so that its
// window does not cover the tutorial.
struct FirstLaunch {
    MemoryStore store;
    ManualClock clock{std::chrono::sys_seconds{std::chrono::seconds{1772366400}}, TimeZone::fixed(0)};
    Log log;
    Random random{5};
    std::unique_ptr<PlatformRun> platform;
    std::shared_ptr<void> hooks;
    World world;

    FirstLaunch() {
        store.setString("PlayDate", formatIso(clock.now()));
        world.setService<Store>(&store);
        world.setService<Clock>(&clock);
        world.setService<Log>(&log);
        world.setService<Random>(&random);
        PlatformRunOptions o;
        o.clock = &clock;
        o.log = &log;
        platform = std::make_unique<PlatformRun>(o);
        platform->attach(world);
    }
    ~FirstLaunch() { world.destroyAll(); }
};

class TutorialRenderTest : public FrontendTest {
protected:
    void SetUp() override {
        open();
        auto parsed = SceneFile::ParseFile(FindDefaultScene());
        ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
        game = std::make_unique<FirstLaunch>();
        game->hooks = fe->attach(game->world);
        game->world.setSceneBuilder(
            SceneBuilderFor(std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)))));
        game->world.loadSceneNow(0);
        step(2);
    }
    void TearDown() override {
        game.reset();
        FrontendTest::TearDown();
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            fe->pumpEvents(&game->world);
            game->world.step(1.0 / 60.0);
        }
    }
    void draw() {
        fe->render(game->world);
        ASSERT_TRUE(fe->readPixels(pixels, size));
    }
    glm::vec4 screenRect(GameObject& o) {
        auto r = game->platform->ui.screenRectOf(o);
        EXPECT_TRUE(r.has_value()) << o.name;
        return r ? *r : glm::vec4(0.0f);
    }
    static bool bright(Rgba c) { return c.r > 215 && c.g > 215 && c.b > 215; }

    std::unique_ptr<FirstLaunch> game;
};

TEST_F(TutorialRenderTest, ThePointerStandsOnItsTargetAndTheHintReads) {
    Tutorial* tut = game->world.FindObjectOfType<Tutorial>(true);
    ASSERT_NE(tut, nullptr);
    for (int at : {5, 8, 18}) {
        SCOPED_TRACE(at);
        while (tut->_counter < at) tut->NextButton();
        step(3);
        draw();
        const int k = tut->pointerTarget();
        ASSERT_GE(k, 0);
        GameObject& target = *tut->activateButtons[static_cast<size_t>(k)];
        GameObject& pointer = *tut->pointerImage;
        const glm::vec4 t = screenRect(target), p = screenRect(pointer);
        const glm::vec2 pivot(pointer.GetComponent<RectTransform>()->pivot);
        const glm::vec2 tip(p.x + p.z * pivot.x, p.y + p.w * pivot.y);
        EXPECT_TRUE(RectContains(t, tip));
        // The arrow's light body runs from the tip toward the pointer's middle, over the target's plate.
        const glm::vec2 centre(p.x + p.z * 0.5f, p.y + p.w * 0.5f);
        const glm::vec2 dir = glm::normalize(centre - tip);
        int onArrow = 0, samples = 0;
        for (float d = 0.2f; d <= 0.32f; d += 0.02f) {
            const glm::vec2 q = tip + dir * (d * std::min(p.z, p.w));
            if (!RectContains(t, q)) continue;
            ++samples;
            if (bright(pixel(q))) ++onArrow;
        }
        EXPECT_GE(samples, 4);
        EXPECT_GE(onArrow, samples - 1) << onArrow << " of " << samples;
        // The hint: light glyphs on its dark panel, clear of the target.
        GameObject& hint = tut->_textDesc->gameObject();
        ASSERT_TRUE(hint.activeInHierarchy());
        const glm::vec4 h = screenRect(hint);
        EXPECT_FALSE(RectContains(h, tip));
        int light = 0, dark = 0;
        for (int y = static_cast<int>(h.y); y < static_cast<int>(h.y + h.w); y += 2)
            for (int x = static_cast<int>(h.x); x < static_cast<int>(h.x + h.z); x += 2) {
                const Rgba c = pixel({x, y});
                if (bright(c))
                    ++light;
                else if (c.r + c.g + c.b < 150)
                    ++dark;
            }
        EXPECT_GT(light, 80);
        EXPECT_GT(dark, 4 * light);
    }
}

}  // namespace
}  // namespace lh::test
