// The app as a phone runs it: one process, app runs that begin with a launch and end with a quit or a kill,
// the services of each run (store, log, random, platform world) and the frame loop. The headless script
// runner and the window both drive the game through this class.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/ads_setup.h"
#include "engine/world.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/store/sqlite_store.h"

namespace lh {

struct AppOptions {
    std::filesystem::path dataDir;
    std::filesystem::path scenePath;
    uint64_t seed = 1;
    bool manualClock = true;  // headless runs move the clock with the frames
    bool captureLog = false;  // keep log lines off stderr (tests)
};

class AppHost {
public:
    // The scene builder fills a world for a scene index; the app validates the scene before it builds one.
    using SceneBuilder = World::SceneBuilder;

    AppHost(AppOptions options, SceneBuilder scene);
    ~AppHost();

    // ---- app runs ----
    // A new app run: class-wide values reset, a fresh store and world, scene 0 loaded.
    void launch();
    // The app quits normally: its quit events run, every object is destroyed, the store is closed.
    void quit();
    // The process dies: nothing runs, what the store holds stays.
    void kill();
    bool running() const { return world_ != nullptr; }
    // The app asked to quit itself (the back key on the menu); the host quits it after the frame.
    bool quitRequested() const { return quitRequested_ && quitRequested_(); }
    std::function<bool()> quitRequested_;
    int launches() const { return launches_; }

    // ---- frames and app events ----
    // One frame of `realDt` seconds; while the app is paused only the clock moves.
    void frame(double realDt);
    void pause(bool paused);
    bool paused() const { return paused_; }
    void focus(bool focused);

    // ---- services ----
    World* world() { return world_.get(); }
    Clock& clock() { return *clock_; }
    ManualClock* manualClock() { return manual_; }
    Log& log() { return log_; }
    // The store of the running app, or one opened for the moment between runs.
    Store& store();
    const AppOptions& options() const { return options_; }
    // Called at each launch before the scene loads: the platform world of the run hooks in here and returns
    // what it owns, which lives until the run ends (after its world).
    std::function<std::shared_ptr<void>(AppHost&)> onLaunch;
    // Settings of the platform layers that hold across launches (the script's `social fail on`).
    bool socialFail = false;
    // The ad account and the ad service's and network's settings, for every launch.
    AdsAppSettings ads;
    // Asked before every frame; true holds it: no game frame runs and only the clock moves (an ad on screen).
    std::function<bool(AppHost&, double realDt)> holdFrame;
    // Every analytics event reported since this host began, over all its app runs, oldest first.
    std::vector<nlohmann::ordered_json> analyticsSeen;
    // A name for each app run, written with its analytics lines.
    std::string runId() const;
    // Called at the end of every frame, after the world's step.
    std::function<void(AppHost&)> onFrameEnd;

private:
    void closeRun();

    AppOptions options_;
    SceneBuilder scene_;
    std::unique_ptr<Clock> clockOwned_;
    Clock* clock_ = nullptr;
    ManualClock* manual_ = nullptr;
    Log log_;
    Random random_;
    std::unique_ptr<SqliteStore> store_;
    std::unique_ptr<World> world_;
    std::shared_ptr<void> runServices_;
    int launches_ = 0;
    bool paused_ = false;  // sent to the background (window minimised); no game frame runs
};

}  // namespace lh
