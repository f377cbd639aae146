#include "app/scene_setup.h"

#include "game/game.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/particles/particle_effect.h"
#include "platform/particles/particle_simulator.h"
#include "platform/physics/physics.h"
#include "platform/screen/screen.h"
#include "platform/social/social.h"
#include "platform/tap/tap_dispatch.h"
#include "platform/ui/ui.h"
#include "scene/scene_file.h"

namespace lh {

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

// The platform world of one app run. Input is attached first: every other system reads it.
struct PlatformRun {
    explicit PlatformRun(AppHost& app) : particles(app.options().seed), analytics(app.options().dataDir, app.runId(), &app.clock(), &app.log()) {}
    Input input;
    Ui ui;
    Physics physics;
    TapDispatch tap;
    ParticleSimulator particles;
    Navigation navigation;
    Audio audio;
    Screen screen;
    Device device;
    Analytics analytics;
    Social social;
};

}  // namespace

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

std::shared_ptr<void> InstallPlatform(AppHost& app) {
    auto run = std::make_shared<PlatformRun>(app);
    World& w = *app.world();
    run->input.attach(w);
    run->ui.attach(w);
    run->physics.attach(w);
    run->tap.attach(w);
    run->particles.attach(w);  // after physics: particles test the volumes moved this frame
    run->navigation.attach(w);
    run->audio.attach(w);
    run->screen.attach(w);
    run->device.attach(w);
    run->social.failInit = app.socialFail;
    run->social.attach(w);
    run->analytics.observer = [&app](const nlohmann::ordered_json& e) { app.analyticsSeen.push_back(e); };
    run->analytics.attach(w);
    Device* device = &run->device;
    app.quitRequested_ = [device] { return device->quitRequested(); };
    return run;
}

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
    if (Device* d = w.service<Device>()) {
        p["hapticTicks"] = d->hapticTicks();
        p["quitRequested"] = d->quitRequested();
        p["networkReachable"] = d->isReachable();
    }
    return p;
}

}  // namespace lh
