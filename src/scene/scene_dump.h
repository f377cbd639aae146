// The state dump: one JSON document of the scene (objects by path, every class's instances and
// class-wide fields) and of what the app owns (clock, saved store, platform, analytics, log), for
// scripted plays and debugging. Paths here are the ones scene files use for references.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "platform/store/store.h"

namespace lh {

// What the app hands the dump besides the world.
struct DumpContext {
    long long frame = 0;
    double gameTime = 0;  // seconds
    double realTime = 0;  // seconds
    float timeScale = 1.0f;
    std::string clock;    // the clock's local date-time text
    std::vector<StoreEntry> store;
    nlohmann::json platform;                               // the platform services' own state; null if none
    nlohmann::json analytics = nlohmann::json::array();    // events sent, oldest first
    std::vector<std::string> log;                          // log lines of this app run
    const ClassRegistry* classes = nullptr;                // nullptr: ClassRegistry::instance()

    // Frame and times from the world's clock; the rest is left empty.
    static DumpContext FromWorld(const World& world);
};

// Keys: frame gameTime realTime timeScale clock store statics counts single all objects platform analytics log.
// Times are rounded to the microsecond. See docs/scene-format.md for the shape of each part.
nlohmann::json DumpState(const World& world, const DumpContext& context);

// One component's described fields, references inlined one level deep, as DumpState shows it.
nlohmann::json DumpComponent(const World& world, Component& component);

// The shortest decimal that reads back as the same 32-bit float, as a JSON number (0.48f -> 0.48).
nlohmann::json FloatJson(float value);
std::string FloatText(float value);

struct ObjectPath {
    std::string path;
    GameObject* object = nullptr;
};
// Live (not destroyed) scene objects, or templates, in creation order with their paths: names from
// the root joined by '/', the n-th object on the same path suffixed "#n".
std::vector<ObjectPath> ObjectPaths(const World& world, bool templates = false);
GameObject* FindObjectByPath(const World& world, std::string_view path, bool templates = false);

}  // namespace lh
