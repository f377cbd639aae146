// Finding, validating and building the game scene for the app, and wiring the platform world
// (input, physics, navigation, UI, audio, screen, device) into each app run.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/app_host.h"

namespace lh {

// The scene file to play: the given one, else assets/scene.json of this build's source tree or beside the
// binary.
std::filesystem::path ResolveScenePath(const std::string& given);

// A validated scene, ready to build a world for every load of scene 0.
class GameScene {
public:
    // Reads and validates the scene file; nullptr and a one-line message on any error.
    static std::shared_ptr<GameScene> Load(const std::filesystem::path& path, std::string& error);
    virtual ~GameScene() = default;
    virtual void build(World& world, int index) = 0;
};

// Creates the platform services of one app run and installs them into its world; the result owns them.
std::shared_ptr<void> InstallPlatform(AppHost& app);
// The platform part of a state dump: screen, render resolution, sleep time-out, volume, the social SDK's
// initialisation and activations, haptics, quit.
nlohmann::json PlatformState(World& world);

}  // namespace lh
