// One frame of the window's drawing with 50, 500, 1000 and 5000 enemy-like figures on the field (eight parts
// each, walking, with blob shadows) under a game-like HUD: labels, icon buttons and a bar. Three measures:
// - BM_FramePrepare: our CPU work alone, gathering instances and building the UI geometry;
// - BM_FrameStill: the whole CPU side of a frame that equals the one shown, its still-frame check included;
// - BM_FrameRender: the whole frame through OpenGL to completion (glFinish), wall time. With Mesa's software
//   rasteriser (llvmpipe, the offscreen driver here) that includes the pixel work on its threads.
// Counters: draw calls of the frame (must stay at most 60 whatever the crowd) and mesh instances.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/world.h"
#include "frontend/frontend.h"
#include "frontend/gl.h"
#include "frontend/ui_draw.h"
#include "game/game.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/look/look.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

using namespace lh;

namespace {

// The box shares its limb name with the right arm's cylinder, and the cone shares its own with the
// sphere. The capsule has an empty limb name.
std::vector<LookPart> EnemyParts() {
    auto part = [](const char* shape, glm::vec3 offset, glm::vec3 size, glm::vec4 color, const char* limb) {
        LookPart p;
        p.shape = shape;
        p.offset = offset;
        p.size = size;
        p.color = color;
        p.limb = limb;
        return p;
    };
    const glm::vec4 body(0.4f, 0.3f, 0.6f, 1), skin(0.85f, 0.75f, 0.6f, 1), dark(0.25f, 0.2f, 0.3f, 1);
    return {part("capsule", {0, 1.2f, 0}, {0.8f, 1.0f, 0.5f}, body, ""),
            part("sphere", {0, 2.0f, 0}, {0.6f, 0.6f, 0.6f}, skin, "head"),
            part("cylinder", {-0.2f, 0.35f, 0}, {0.25f, 0.7f, 0.25f}, dark, "leftLeg"),
            part("cylinder", {0.2f, 0.35f, 0}, {0.25f, 0.7f, 0.25f}, dark, "rightLeg"),
            part("cylinder", {-0.5f, 1.25f, 0}, {0.2f, 0.7f, 0.2f}, body, "leftArm"),
            part("cylinder", {0.5f, 1.25f, 0}, {0.2f, 0.7f, 0.2f}, body, "rightArm"),
            part("box", {0.5f, 0.8f, 0.35f}, {0.08f, 0.08f, 0.9f}, {0.8f, 0.8f, 0.85f, 1}, "rightArm"),
            part("cone", {0, 2.5f, 0}, {0.5f, 0.4f, 0.5f}, {0.9f, 0.7f, 0.1f, 1}, "head")};
}

struct Bench {
    std::unique_ptr<Frontend> fe;
    std::unique_ptr<World> world;
    Input input;
    Ui ui;
    Screen screen;
    Audio audio;
    std::shared_ptr<void> hooks;
    // -1 matches no real count, so the first build always does its work.
    int enemies = -1;

    // Created on first use and kept until the program exits, so the window is opened once and not
    // per benchmark run.
    static Bench& instance() {
        static Bench b;
        return b;
    }

    bool open() {
        // A non-null frontend means an earlier call succeeded. After a failure it is null again,
        // so the next benchmark tries afresh.
        if (fe) return true;
        // Must come before the window is opened, as SDL reads it when video starts. The final 0
        // keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        FrontendOptions o;
        o.window.hidden = true;
        // With vsync on, a frame could wait for the display and the timing would show its refresh
        // rate.
        o.window.vsync = false;
        o.audio = false;
        fe = std::make_unique<Frontend>(o);
        std::string error;
        if (!fe->open(error)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            // Without this the next call would take the failed frontend for an open one.
            fe.reset();
            return false;
        }
        RegisterGameClasses();
        return true;
    }

    // Works on the current world, so build must have created it first. A null parent is passed for
    // the canvas; the other widgets hang below it.
    GameObject& widget(GameObject* parent, const char* name, glm::vec3 aMin, glm::vec3 aMax, glm::vec3 pos,
                       glm::vec3 size) {
        GameObject& o = world->createObject(name, parent);
        auto* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }

    void build(int count) {
        if (enemies == count) return;
        hooks.reset();
        world.reset();
        world = std::make_unique<World>();
        input.attach(*world);
        ui.attach(*world);
        screen.attach(*world);
        audio.attach(*world);
        hooks = fe->attach(*world);

        GameObject& cam = world->createObject("Main Camera");
        cam.transform().localPosition = glm::vec3(0, 24, -15);
        cam.transform().localRotation = glm::angleAxis(glm::radians(39.0f), glm::vec3(1, 0, 0));
        cam.AddComponent<Camera>();
        GameObject& ground = world->createObject("Ground");
        ground.transform().localPosition = glm::vec3(0, 0, 17.5f);
        ground.transform().localScale = glm::vec3(28, 1, 57);
        LookPart plate;
        plate.offset = glm::vec3(0, -0.05f, 0);
        plate.size = glm::vec3(1, 0.1f, 1);
        plate.color = glm::vec4(0.35f, 0.6f, 0.3f, 1);
        ground.AddComponent<Look>()->parts = {plate};
        std::vector<LookPart> parts = EnemyParts();
        for (int i = 0; i < count; ++i) {
            GameObject& e = world->createObject("Enemy");
            // Two lanes, 25 abreast, rows going back from the base.
            float lane = (i % 2) ? 3.5f : -3.5f;
            e.transform().localPosition = glm::vec3(lane - 2.4f + 0.2f * static_cast<float>((i / 2) % 25),
                                                    0.0f, 2.0f + 0.9f * static_cast<float>(i / 50));
            auto* anim = e.AddComponent<Animator>();
            anim->bools = {AnimatorBool{"run", true}};
            auto* r = e.AddComponent<Renderer>();
            r->materials = {"EnemyNormal", "EnemyHit"};
            r->material = (i % 7 == 0) ? "EnemyHit" : "EnemyNormal";
            e.AddComponent<Look>()->parts = parts;
        }
        // A HUD like the game screen's: top bar with money, gems and pause, a wave bar, five spell buttons.
        GameObject& canvas = widget(nullptr, "Canvas", {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0});
        GameObject& top = widget(&canvas, "Top", {0, 0, 0}, {1, 0, 0}, {0, 80, 0}, {0, 160, 0});
        top.AddComponent<Image>()->color = glm::vec4(0.1f, 0.12f, 0.2f, 0.8f);
        const char* icons[] = {"coin", "gem"};
        for (int i = 0; i < 2; ++i) {
            widget(&top, "Icon", {0, 0.5f, 0}, {0, 0.5f, 0}, {80.0f + 400.0f * i, 0, 0}, {90, 90, 0})
                .AddComponent<Image>()
                ->sprite = icons[i];
            widget(&top, "Amount", {0, 0.5f, 0}, {0, 0.5f, 0}, {260.0f + 400.0f * i, 0, 0}, {260, 100, 0})
                .AddComponent<Text>()
                ->text = "12500 <color=#8FFF00>+50</color>";
        }
        GameObject& pause = widget(&top, "Pause", {1, 0.5f, 0}, {1, 0.5f, 0}, {-90, 0, 0}, {120, 120, 0});
        pause.AddComponent<Image>()->sprite = "pause";
        pause.AddComponent<Button>();
        auto* bar = widget(&canvas, "Wave", {0.1f, 0, 0}, {0.9f, 0, 0}, {0, 230, 0}, {0, 40, 0})
                        .AddComponent<ProgressBar>();
        bar->SetValue(0.6f);
        widget(&canvas, "Level", {0.5f, 0, 0}, {0.5f, 0, 0}, {0, 300, 0}, {600, 80, 0})
            .AddComponent<Text>()
            ->text = "Level 12 - 34/50";
        const char* spells[] = {"heal", "turret", "bomber", "slow", "firerain"};
        for (int i = 0; i < 5; ++i) {
            GameObject& s = widget(&canvas, "Spell", {0.1f + 0.2f * i, 1, 0}, {0.1f + 0.2f * i, 1, 0},
                                   {0, -130, 0}, {160, 160, 0});
            s.AddComponent<Image>()->sprite = spells[i];
            s.AddComponent<Button>();
            widget(&s, "Charges", {1, 1, 0}, {1, 1, 0}, {-20, -20, 0}, {60, 60, 0})
                .AddComponent<Text>()
                ->text = "3";
        }
        world->awakePending();
        world->step(1.0 / 60.0);
        enemies = count;
    }
};

void BM_FramePrepare(benchmark::State& state) {
    Bench& b = Bench::instance();
    // The frontend is needed even for this CPU measure, because the font and the dp value come
    // from it.
    if (!b.open()) return state.SkipWithError("no OpenGL context");
    b.build(static_cast<int>(state.range(0)));
    // Both buffers live outside the loop, and clearing the vertices keeps their capacity, so later
    // passes can reuse the memory.
    SceneFrame frame;
    std::vector<UiVertex> ui;
    UiDrawOptions o;
    // The same 540 x 1170 shape as the aspect ratio given to GatherScene; change the two together.
    o.screen = glm::vec2(540, 1170);
    o.dp = b.fe->dp();
    for (auto _ : state) {
        GatherScene(*b.world, 540.0f / 1170.0f, frame);
        ui.clear();
        BuildUiGeometry(*b.world, b.fe->font(), o, ui);
        // Makes the compiler treat the geometry as used, so it can't drop the work that built it.
        benchmark::DoNotOptimize(ui.data());
    }
    // Taken from the last pass, not averaged, which is enough as the scene stands still.
    state.counters["instances"] = static_cast<double>(frame.instanceCount());
    state.counters["ui_vertices"] = static_cast<double>(ui.size());
}

void BM_FrameRender(benchmark::State& state) {
    Bench& b = Bench::instance();
    if (!b.open()) return state.SkipWithError("no OpenGL context");
    b.build(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.fe->redraw();  // the same frame again is drawn all the same: the drawing is what is measured
        b.fe->render(*b.world);
        // OpenGL may return before the drawing is done. Waiting here puts that work inside the
        // timed pass and keeps it from spilling into the next.
        gl::Finish();
    }
    const FrameStats& s = b.fe->lastFrame();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = static_cast<double>(s.instances);
    // Exactly 60 still passes; 61 marks the run as an error. The crowd grows a hundredfold between
    // the arguments, so a draw call per figure would show up here.
    if (s.drawCalls > 60) state.SkipWithError("more than 60 draw calls in a frame");
}

// A frame that shows nothing new, the still menu's case: everything is gathered and built as for a drawn
// frame and found equal to what the screen shows, so nothing reaches OpenGL. The CPU side of the view's
// frame with its still-frame check at its dearest.
void BM_FrameStill(benchmark::State& state) {
    Bench& b = Bench::instance();
    if (!b.open()) return state.SkipWithError("no OpenGL context");
    b.build(static_cast<int>(state.range(0)));
    b.fe->redraw();
    b.fe->render(*b.world);
    for (auto _ : state) {
        b.fe->render(*b.world);
        if (!b.fe->lastFrame().unchanged) return state.SkipWithError("the same frame again was drawn");
    }
}

}  // namespace

BENCHMARK(BM_FramePrepare)->Arg(50)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameStill)->Arg(50)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRender)
    ->Arg(50)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
