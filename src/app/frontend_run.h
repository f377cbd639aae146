// What every front end hooks into an app run, the desktop's window and the browser page alike: the
// platform services (InstallPlatform), then the front end's view of the run (its Screen, its sound behind
// the Audio service, the battle feed), then the player's settings landing in the sound's gains and the
// frame cap. For AppHost's onLaunch.
#pragma once

#include <functional>
#include <memory>

#include "app/app_host.h"

namespace lh {

class FrontendSound;

struct FrontendHooks {
    // Hooks the run's world to the front end's view; what it returns lives as long as the run.
    std::function<std::shared_ptr<void>(World&)> attach;
    FrontendSound* sound = nullptr;  // null: the gains are kept by the settings only
    std::function<void(int fps)> setFrameCap;
};

std::shared_ptr<void> InstallFrontendRun(AppHost& app, const FrontendHooks& hooks);

}  // namespace lh
