// A window on the offscreen video driver (Mesa EGL, no display) and a small world built from a scene file
// of this folder, with the platform services a run of the app installs, hooked to the window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/look/look.h"
#include "platform/particles/particle_simulator.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "scene/scene_file.h"

namespace lh::test {

inline std::filesystem::path SceneDir() {
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"))
        return std::filesystem::path(src) / "tests/frontend/scenes";
    for (auto p = std::filesystem::current_path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
        if (std::filesystem::exists(p / "tests/frontend/scenes")) return p / "tests/frontend/scenes";
    return "tests/frontend/scenes";
}

inline void RegisterClassesForTests() {
    RegisterGameClasses();
}

inline std::shared_ptr<const SceneFile> LoadSceneFile(const std::string& name) {
    RegisterClassesForTests();
    auto parsed = SceneFile::ParseFile(SceneDir() / name);
    if (auto* e = std::get_if<LoadError>(&parsed)) {
        ADD_FAILURE() << e->message();
        return nullptr;
    }
    return std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
}

// The services of one app run, as the app installs them, in the same order.
// The world is the last member: it goes first, before the services it points at, as in the app.
struct TestRun {
    Input input;
    Ui ui;
    Audio audio;
    Screen screen;
    Device device;
    ParticleSimulator particles;
    std::shared_ptr<void> hooks;
    World world;

    TestRun() {
        input.attach(world);
        ui.attach(world);
        audio.attach(world);
        screen.attach(world);
        device.attach(world);
        particles.attach(world);
    }
    ~TestRun() { world.destroyAll(); }
};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class FrontendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        RegisterClassesForTests();
    }

    void TearDown() override {
        run.reset();
        fe.reset();
    }

    void open(WindowSettings window = {}, GlFlavour flavour = GlFlavour::Auto, bool audio = false) {
        FrontendOptions o;
        o.window = window;
        o.window.hidden = true;
        o.gl = flavour;
        o.audio = audio;
        fe = std::make_unique<Frontend>(o);
        std::string error;
        ASSERT_TRUE(fe->open(error)) << error;
    }

    // Builds the scene into a fresh run hooked to the window.
    void load(const std::string& sceneName) {
        auto file = LoadSceneFile(sceneName);
        ASSERT_TRUE(file);
        run.reset();
        run = std::make_unique<TestRun>();
        run->hooks = fe->attach(run->world);
        run->world.setSceneBuilder(SceneBuilderFor(file));
        run->world.loadSceneNow(0);
    }

    World& world() { return run->world; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            fe->pumpEvents(&run->world);
            run->world.step(1.0 / 60.0);
        }
    }

    // With LANEHOLD_TEST_SHOTS=DIR, every render is also written there as a PNG, for looking at a failure.
    void render() {
        fe->render(run->world);
        ASSERT_TRUE(fe->readPixels(pixels, size));
        if (const char* dir = std::getenv("LANEHOLD_TEST_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string error;
            fe->writePng(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + "." +
                             std::to_string(shots_++) + ".png",
                         error);
        }
    }

    Rgba pixel(glm::vec2 p) const {
        int x = std::clamp(static_cast<int>(p.x), 0, size.x - 1),
            y = std::clamp(static_cast<int>(p.y), 0, size.y - 1);
        const uint8_t* q =
            &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4];
        return Rgba{q[0], q[1], q[2], q[3]};
    }

    // Where a world point shows on the window.
    glm::vec2 screenOf(const glm::vec3& p) {
        Camera* cam = Camera::main();
        EXPECT_NE(cam, nullptr);
        return cam ? cam->WorldToScreenPoint(p, glm::vec2(size)).position : glm::vec2(0.0f);
    }

    glm::vec4 rectOf(const std::string& path) {
        GameObject* o = nullptr;
        for (GameObject* g : world().objects()) {
            std::string full = g->name;
            for (GameObject* p = g->parent(); p; p = p->parent()) full = p->name + "/" + full;
            if (full == path) o = g;
        }
        EXPECT_NE(o, nullptr) << path;
        auto r = o ? run->ui.screenRectOf(*o) : std::nullopt;
        return r ? *r : glm::vec4(0.0f);
    }

    GameObject& object(const std::string& name) {
        GameObject* o = world().findByName(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    std::unique_ptr<Frontend> fe;
    std::unique_ptr<TestRun> run;
    std::vector<uint8_t> pixels;
    glm::ivec2 size{0};
    int shots_ = 0;
};

}  // namespace lh::test
