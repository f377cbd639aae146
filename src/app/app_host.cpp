#include "app/app_host.h"

#include <chrono>

#include "engine/registry.h"
#include "platform/analytics/analytics.h"

namespace lh {

AppHost::AppHost(AppOptions options, SceneBuilder scene) : options_(std::move(options)), scene_(std::move(scene)) {
    std::filesystem::create_directories(options_.dataDir);
    log_.setCapture(options_.captureLog);
    log_.openFile(options_.dataDir);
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
    world_->loadSceneNow(0);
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
    world_->step(realDt);
    if (manual_) manual_->advance(realDt);
    if (onFrameEnd) onFrameEnd(*this);
}

void AppHost::pause(bool paused) {
    if (!world_) return;
    paused_ = paused;
    world_->sendAppPause(paused);
    if (auto* a = world_->service<Analytics>()) a->flush();
}

void AppHost::focus(bool focused) {
    if (world_) world_->sendAppFocus(focused);
}

void AppHost::quit() {
    if (!world_) return;
    world_->sendAppQuit();
    world_->destroyAll();
    if (auto* a = world_->service<Analytics>()) a->flush();
    closeRun();
}

void AppHost::kill() {
    // Nothing more is written: buffered analytics lines die with the process, as they would on a phone.
    if (world_)
        if (auto* a = world_->service<Analytics>()) a->discardBuffer();
    closeRun();
}

std::string AppHost::runId() const { return "run-" + std::to_string(options_.seed) + "-" + std::to_string(launches_); }

void AppHost::closeRun() {
    world_.reset();
    runServices_.reset();
    if (store_) store_->close();
    store_.reset();
}

}  // namespace lh
