#include "app/app_host.h"

#include <chrono>
#include <cstdint>
#include <iostream>

#include "engine/registry.h"
#include "platform/analytics/analytics.h"
#include "platform/files/regular_file.h"

namespace lh {

namespace {

// The files of the folder we read or append to must be regular files of ours: a named pipe would hang the
// run, a device would be read without end, a link for the log would append our lines elsewhere.
bool CheckDataFiles(const std::filesystem::path& dataDir, std::string& error) {
    const std::filesystem::path settings = dataDir / kSettingsFileName;
    if (std::string why = CheckRegularFile(settings, kSettingsMaxBytes); !why.empty()) {
        error = "the settings file " + settings.string() + " " + why;
        return false;
    }
    const std::filesystem::path log = dataDir / Log::kFileName;
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(log, ec))) {
        error = "the log file " + log.string() + " is a link; remove it, the game writes its own";
        return false;
    }
    if (std::string why = CheckRegularFile(log, SIZE_MAX); !why.empty()) {
        error = "the log file " + log.string() + " " + why;
        return false;
    }
    return true;
}

}  // namespace

bool PrepareDataDir(const std::filesystem::path& dataDir, std::string& error) {
    namespace fs = std::filesystem;
    if (dataDir.empty()) {
        error = "the data folder is an empty path; give a folder or leave --data-dir out";
        return false;
    }
    std::error_code ec;
    fs::file_status status = fs::status(dataDir, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            error = "the data folder " + dataDir.string() + " is not a folder";
            return false;
        }
        return CheckDataFiles(dataDir, error);
    }
    // Parents first, each made private as it is created; an existing parent keeps its mode.
    fs::path built;
    for (const fs::path& part : dataDir) {
        built /= part;
        fs::file_status s = fs::status(built, ec);
        if (fs::exists(s)) {
            if (!fs::is_directory(s)) {
                error = "the data folder " + dataDir.string() + " lies under " + built.string() +
                        ", which is not a folder";
                return false;
            }
            continue;
        }
        if (!fs::create_directory(built, ec) && ec) {
            error = "the data folder " + dataDir.string() + " cannot be created (" + ec.message() + ")";
            return false;
        }
        fs::permissions(built, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return true;
}

bool PreparedDataDir(const std::filesystem::path& dataDir) {
    std::string error;
    if (PrepareDataDir(dataDir, error)) return true;
    std::cerr << "lanehold: " << error << "\n";
    return false;
}

bool NamedDataDir(const std::filesystem::path& dataDir) {
    if (!dataDir.empty()) return true;
    std::cerr << "lanehold: the data folder is an empty path; give a folder or leave --data-dir out\n";
    return false;
}

AppHost::AppHost(AppOptions options, SceneBuilder scene)
    : options_(std::move(options)), scene_(std::move(scene)) {
    // The command checked the folder (PrepareDataDir); a folder that cannot be made costs the log file and
    // the save their place on disk, not the run.
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    log_.setCapture(options_.captureLog);
    // The process-wide log of services that were handed none (navigation) keeps the same terminal.
    const LogLevel console = options_.verbose ? LogLevel::Info : LogLevel::Warn;
    log_.setConsoleLevel(console);
    defaultLog().setConsoleLevel(console);
    log_.openFile(options_.dataDir);
    if (options_.clock) {
        clock_ = options_.clock;
        return;
    }
    if (options_.manualClock) {
        SystemClock system;
        auto m = std::make_unique<ManualClock>(system.now());
        manual_ = m.get();
        clockOwned_ = std::move(m);
    } else {
        clockOwned_ = std::make_unique<SystemClock>();
    }
    clock_ = clockOwned_.get();
}

AppHost::~AppHost() {
    if (running()) quit();
}

Store& AppHost::store() {
    if (!store_) store_ = std::make_unique<SqliteStore>(options_.dataDir, log_);
    return *store_;
}

void AppHost::launch() {
    if (running()) kill();
    ++launches_;
    paused_ = false;
    log_.clearLines();
    ClassRegistry::instance().resetAllStatics();
    random_.seed(options_.seed + static_cast<uint64_t>(launches_ - 1));
    world_ = std::make_unique<World>();
    world_->setService<Store>(&store());
    world_->setService<Clock>(clock_);
    world_->setService<Log>(&log_);
    world_->setService<Random>(&random_);
    world_->setSceneBuilder(scene_);
    if (onLaunch) runServices_ = onLaunch(*this);
    {
        Store::Transaction sceneLoad(store());
        world_->loadSceneNow(0);
    }
    // On a phone the app gains focus once its first frame has started the scene.
    world_->afterStartsOnce([this] { world_->sendAppFocus(true); });
}

void AppHost::frame(double realDt) {
    if (!world_) return;
    if (holdFrame && holdFrame(*this, realDt)) {
        if (manual_) manual_->advance(realDt);
        return;
    }
    // As on a phone, a paused app runs no game frame: real time goes on, and the return from the pause
    // hands it to the researches once, through the checkpoint.
    if (paused_) {
        if (manual_) manual_->advance(realDt);
        return;
    }
    {
        // Every write of the frame lands at its end, together or not at all: a game action that writes
        // several keys can never be found half done.
        Store::Transaction frameWrites(store());
        world_->step(realDt);
    }
    if (manual_) manual_->advance(realDt);
    if (onFrameEnd) onFrameEnd(*this);
}

void AppHost::pause(bool paused) {
    if (!world_) return;
    paused_ = paused;
    {
        Store::Transaction appEvent(store());
        world_->sendAppPause(paused);
    }
    if (auto* a = world_->service<Analytics>()) a->flush();
}

void AppHost::focus(bool focused) {
    if (!world_) return;
    Store::Transaction appEvent(store());
    world_->sendAppFocus(focused);
}

void AppHost::quit() {
    if (!world_) return;
    {
        Store::Transaction quitting(store());
        world_->sendAppQuit();
        world_->destroyAll();
    }
    if (auto* a = world_->service<Analytics>()) a->flush();
    closeRun();
}

void AppHost::kill() {
    // Nothing more is written: buffered analytics lines die with the process, as they would on a phone,
    // and the store is left as a dead process leaves it (the WAL not folded in), for the next launch to
    // recover.
    if (world_)
        if (auto* a = world_->service<Analytics>()) a->discardBuffer();
    if (store_) store_->abandon();
    closeRun();
}

void AppHost::noteAnalytics(const nlohmann::ordered_json& event) {
    analyticsSeen.push_back(event);
    if (analyticsSeen.size() > kKeptAnalytics) analyticsSeen.pop_front();
}

std::string AppHost::runId() const {
    return "run-" + std::to_string(options_.seed) + "-" + std::to_string(launches_);
}

void AppHost::closeRun() {
    world_.reset();
    runServices_.reset();
    if (store_) store_->close();
    store_.reset();
}

}  // namespace lh
