/*
 * Connects the app to its scene and its platform services, for scripts and replays alike.
 * GameScene::Load parses a scene file once and gives an object that can build its scenes into a
 * World again and again. InstallPlatform makes the services of one run and hands back their owner,
 * and PlatformState reads them back out as JSON.
 */
#include "app/scene_setup.h"

#include "app/ads_setup.h"
#include "game/game.h"
#include "platform/platform_run.h"
#include "scene/scene_file.h"

namespace lh {

// A given path is returned as it is; whether it exists shows only when it is loaded.
std::filesystem::path ResolveScenePath(const std::string& given) {
    if (!given.empty()) return given;
    return FindDefaultScene();
}

namespace {

class FileScene final : public GameScene {
public:
    explicit FileScene(std::shared_ptr<const SceneFile> f) : builder_(SceneBuilderFor(std::move(f))) {}
    void build(World& world, int index) override { builder_(world, index); }

private:
    World::SceneBuilder builder_;
};

}  // namespace

// The game's classes are registered before the file is parsed. `error` is written only when null
// is returned.
std::shared_ptr<GameScene> GameScene::Load(const std::filesystem::path& path, std::string& error) {
    RegisterGameClasses();
    auto parsed = SceneFile::ParseFile(path);
    if (auto* e = std::get_if<LoadError>(&parsed)) {
        error = e->message();
        return nullptr;
    }
    auto file = std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
    return std::make_shared<FileScene>(std::move(file));
}

// The returned handle owns the services, so the caller must hold it for as long as the run lasts.
std::shared_ptr<void> InstallPlatform(AppHost& app) {
    PlatformRunOptions o;
    o.seed = app.options().seed;
    o.dataDir = app.options().dataDir;
    o.runId = app.runId();
    o.clock = &app.clock();
    o.log = &app.log();
    o.socialFail = app.socialFail;
    auto run = std::make_shared<PlatformRun>(o);
    // A width of 0 leaves the screen at the size it was made with.
    if (app.headlessScreen.x > 0) run->screen.setSize(app.headlessScreen.x, app.headlessScreen.y);
    // Captures the app by reference, so the app must outlive the run.
    run->analytics.observer = [&app](const nlohmann::ordered_json& e) { app.noteAnalytics(e); };
    run->analytics.addLineSink(app.analyticsLines);
    run->attach(*app.world());
    ApplyAdsSettings(app.ads, *run);
    // A plain pointer into `run`: quitRequested_ may be called only while the returned handle is
    // still held.
    Device* device = &run->device;
    app.quitRequested_ = [device] { return device->quitRequested(); };
    return run;
}

// A service the world lacks is left out of the object rather than shown as null.
nlohmann::json PlatformState(World& w) {
    nlohmann::json p = nlohmann::json::object();
    if (Screen* s = w.service<Screen>()) {
        p["screen"] = {{"width", s->width()},
                       {"height", s->height()},
                       {"renderWidth", s->renderResolution().x},
                       {"renderHeight", s->renderResolution().y},
                       {"sleepTimeout", s->sleepTimeout}};
    }
    if (Audio* a = w.service<Audio>()) p["volume"] = a->volume();
    if (Social* s = w.service<Social>())
        p["social"] = {{"initialized", s->IsInitialized()},
                       {"initRequests", s->initRequests()},
                       {"activations", s->activations()}};
    if (Device* d = w.service<Device>()) {
        p["hapticTicks"] = d->hapticTicks();
        p["quitRequested"] = d->quitRequested();
        p["networkReachable"] = d->isReachable();
        p["network"] = std::string(reachabilityName(d->internetReachability()));
    }
    // The account shows as hidden.
    if (AdService* ads = w.service<AdService>()) p["ads"] = ads->state();
    return p;
}

}  // namespace lh
