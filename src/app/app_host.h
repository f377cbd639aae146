// The app as a phone runs it: one process, app runs that begin with a launch and end with a quit or a kill,
// the services of each run (store, log, random, platform world) and the frame loop. The headless script
// runner and the window both drive the game through this class.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/ads_setup.h"
#include "engine/world.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/store/sqlite_store.h"

namespace lh {

// Makes sure `dataDir` is a folder the app can keep its save, log and analytics in, creating it (and its
// missing parents) readable by the user only. False with one sentence in `error` when it is empty, is a
// file or lies under one, or cannot be created.
bool PrepareDataDir(const std::filesystem::path& dataDir, std::string& error);
// The same for a command: false with the reason on stderr, as "lanehold: ...".
bool PreparedDataDir(const std::filesystem::path& dataDir);
// False, with the reason on stderr, when the folder is an empty path (a command that makes no folder of
// its own: a folder given as "" is a mistake, not a wish for the default one).
bool NamedDataDir(const std::filesystem::path& dataDir);

struct AppOptions {
    std::filesystem::path dataDir;
    std::filesystem::path scenePath;
    uint64_t seed = 1;
    bool manualClock = true;  // headless runs move the clock with the frames
    // A clock of the caller's that the app reads and never moves (a played or replayed session sets it);
    // it must outlive the host and wins over manualClock.
    Clock* clock = nullptr;
    bool captureLog = false;  // keep log lines off stderr (tests)
    bool verbose = false;     // informational lines on stderr too; otherwise only in the log file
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
    // The process dies: nothing runs, what the store holds stays, its WAL left for the next launch to
    // recover.
    void kill();
    bool running() const { return world_ != nullptr; }
    // The app asked to quit itself (the back key on the menu); the host quits it after the frame.
    bool quitRequested() const { return quitRequested_ && quitRequested_(); }
    std::function<bool()> quitRequested_;
    int launches() const { return launches_; }
    // The scene of the following launches; the running app keeps the one it launched with.
    void setScene(SceneBuilder scene) { scene_ = std::move(scene); }

    // ---- frames and app events ----
    // One frame of `realDt` seconds; while the app is paused only the clock moves.
    // Each of these, and the scene load of a launch, is one store transaction: the writes it makes land
    // together at its end or, if the process dies first, not at all. Writes between them (a script's
    // `store set` or `call`) commit one by one unless the action guards them itself.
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
    // Settings of the platform layers that hold across launches (the script's `social fail on`, `screen
    // WxH`).
    bool socialFail = false;
    glm::ivec2 headlessScreen{0, 0};  // pixels; 0 keeps the Screen's default
    // Told of every analytics line of every app run, the text analytics.jsonl gets (a page's console).
    std::function<void(const std::string& line)> analyticsLines;
    // The analytics events reported since this host began, over all its app runs, oldest first: the latest
    // kKeptAnalytics of them (analytics.jsonl keeps every one).
    static constexpr size_t kKeptAnalytics = 2000;
    std::deque<nlohmann::ordered_json> analyticsSeen;
    void noteAnalytics(const nlohmann::ordered_json& event);
    // The ad account and the ad service's and network's settings, for every launch.
    AdsAppSettings ads;
    // Asked before every frame; true holds it: no game frame runs and only the clock moves (an ad on screen).
    std::function<bool(AppHost&, double realDt)> holdFrame;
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
