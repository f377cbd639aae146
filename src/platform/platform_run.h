// The platform world of one app run: every service the game reaches through its world, created together and
// attached in the one order that works (Input first, since every other system reads it; particles after
// physics, so they test the volumes moved this frame; the SDKs deliver at the input phase, social before
// ads). The app and the game's scene tests both use it.
// Destroy the World before its PlatformRun: volumes and agents unlink from their services as they go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/network/reachability.h"
#include "platform/particles/particle_simulator.h"
#include "platform/physics/physics.h"
#include "platform/screen/screen.h"
#include "platform/social/social.h"
#include "platform/tap/tap_dispatch.h"
#include "platform/ui/ui.h"

namespace lh {

struct PlatformRunOptions {
    uint64_t seed = 1;              // particles' random streams
    std::filesystem::path dataDir;  // where analytics.jsonl goes; empty keeps the events in memory only
    std::string runId = "run-1";
    const Clock* clock = nullptr;  // stamps analytics lines
    Log* log = nullptr;
    bool socialFail = false;
};

struct PlatformRun {
    explicit PlatformRun(const PlatformRunOptions& options = {});

    void attach(World& world);
    void detach(World& world);

    Input input;
    Ui ui;
    Physics physics;
    TapDispatch tap;
    ParticleSimulator particles;
    Navigation navigation;
    Audio audio;
    Screen screen;
    Reachability reachability;  // before the device, which reads it
    Device device;
    Analytics analytics;
    Social social;
    AdService ads;
};

}  // namespace lh
