/*
 * Puts a front end's share of a run behind one owning handle: platform services first, then the
 * view that attach returns, then a settings sink registered in the world.
 */
#include "app/frontend_run.h"

#include "app/scene_setup.h"
#include "frontend/frontend_sound.h"
#include "game/screens/settings_ui.h"

namespace lh {

namespace {

struct SettingsInFrontend : SettingsOutput {
    SettingsInFrontend(FrontendSound* sound, std::function<void(int)> setFrameCap)
        : sound(sound), setFrameCap(std::move(setFrameCap)) {}
    void ApplySettings(const GameSettings& s) override {
        if (sound) sound->setGains(s.musicVolume, s.effectsVolume);
        if (setFrameCap) setFrameCap(s.frameCap);
    }
    FrontendSound* sound;
    std::function<void(int)> setFrameCap;
};

// Destroyed in reverse: the settings, the view's hooks, then the platform services they point at.
struct FrontendRun {
    std::shared_ptr<void> platform;
    std::shared_ptr<void> view;
    std::unique_ptr<SettingsInFrontend> settings;
};

}  // namespace

std::shared_ptr<void> InstallFrontendRun(AppHost& app, const FrontendHooks& hooks) {
    auto run = std::make_shared<FrontendRun>();
    run->platform = InstallPlatform(app);
    // The world is dereferenced here, so a launch must have created it first.
    if (hooks.attach) run->view = hooks.attach(*app.world());
    run->settings = std::make_unique<SettingsInFrontend>(hooks.sound, hooks.setFrameCap);
    // The world is handed a raw pointer; the returned handle owns the object and must outlive
    // every use of the service.
    app.world()->setService<SettingsOutput>(run->settings.get());
    return run;
}

}  // namespace lh
