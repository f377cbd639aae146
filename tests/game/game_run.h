// One app run for the game's scene tests, the way the app host makes it: a store, a manual clock and a
// seeded random that outlive the runs, and per run the class-wide values reset, a fresh World with every
// platform service of the app (PlatformRun), the scene builder, scene 0 and its first frame. Frames are
// 1/60 s and move the clock with them; fingers go through the Input service.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/world.h"
#include "game/game.h"
#include "game/state/wallet.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/platform_run.h"
#include "platform/random/random.h"
#include "platform/store/store.h"

namespace game_test {

constexpr double kDt = 1.0 / 60.0;
// 2026-03-01 12:00:00 UTC.
inline const std::chrono::sys_seconds kClockStart{std::chrono::seconds{1772366400}};

class GameRun : public ::testing::Test {
protected:
    // Registration comes first: the reset of class-wide values only reaches registered classes.
    explicit GameRun(uint64_t randomSeed, std::chrono::sys_seconds clockStart = kClockStart)
        : random(randomSeed), clock(clockStart, lh::TimeZone::fixed(3600)) {
        lh::RegisterGameClasses();
        log.setCapture(true);
    }
    void TearDown() override { kill(); }

    // What every load of scene 0 builds: the launch, a continue, a restart.
    virtual lh::World::SceneBuilder sceneBuilder() = 0;
    // After every frame, for fixtures that watch the world as it goes.
    virtual void onFrame() {}

    // ---- app runs ----
    // A new app run on the same store and clock: class-wide values reset, a fresh World with its services
    // and the scene builder, nothing loaded yet.
    lh::World& open() {
        kill();
        lh::ClassRegistry::instance().resetAllStatics();
        w = std::make_unique<lh::World>();
        w->setService<lh::Store>(runStore);
        w->setService<lh::Clock>(&clock);
        w->setService<lh::Log>(&log);
        w->setService<lh::Random>(&random);
        lh::PlatformRunOptions o = platform;
        o.clock = &clock;
        o.log = &log;
        run = std::make_unique<lh::PlatformRun>(o);
        run->attach(*w);
        w->setSceneBuilder(sceneBuilder());
        return *w;
    }
    // Scene 0 built and its first frame run (creation, scene start, first update).
    void start() {
        w->loadSceneNow(0);
        if (focusAfterStart) w->afterStartsOnce([this] { w->sendAppFocus(true); });
        frames(1);
    }
    void launch() {
        open();
        start();
    }
    // The process ends: nothing runs its last steps. The World goes before the services it unlinks from.
    void kill() {
        w.reset();
        run.reset();
    }
    // The scene load of a continue or a restart, at the end of a frame; then the new scene's first frame.
    void reload() {
        w->LoadScene(0);
        frames(2);
    }
    // The app quits: the quit event, then every object's last steps.
    void quit() {
        w->sendAppQuit();
        w->destroyAll();
        kill();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w->step(kDt);
            clock.advance(kDt);
            onFrame();
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
    double now() const { return w->time().time; }
    lh::World& world() { return *w; }
    lh::Wallet& wallet() { return *lh::Wallet::Instance(); }

    template <class T>
    T& single() {
        T* t = w->FindObjectOfType<T>(true);
        EXPECT_NE(t, nullptr) << T::kClassName;
        return *t;
    }

    // ---- touches ----
    // A finger held at `px` for `n` frames, then lifted in one more frame (a press right after a lift would
    // wait a frame).
    void hold(glm::vec2 px, int n = 1) {
        run->input.fingerDown(0, px);
        frames(n);
        run->input.fingerUp(0);
        frames(1);
    }

    lh::MemoryStore store;
    // What the next launches write to; a test may hand in a store of its own.
    lh::Store* runStore = &store;
    lh::Random random;
    lh::ManualClock clock;
    lh::Log log;
    // Read at every launch: a fixture or a test may change them before one. The run's clock and log are
    // filled in at the launch.
    lh::PlatformRunOptions platform;
    // On a phone the app gains focus once its first frame has started the scene.
    bool focusAfterStart = false;
    // Declared before the World, so that a fixture's end destroys the World first.
    std::unique_ptr<lh::PlatformRun> run;
    std::unique_ptr<lh::World> w;
};

}  // namespace game_test
