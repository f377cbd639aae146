// The state dump: one JSON document of the scene (objects by path, every class's instances and
// class-wide fields) and of what the app owns (clock, saved store, platform, analytics, log), for
// scripted plays and debugging; and the value at one path of it, read from the live state without building
// the rest. Paths here are the ones scene files use for references.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "platform/store/store.h"
#include "scene/json_path.h"

namespace lh {

// What the app hands the dump besides the world.
struct DumpContext {
    long long frame = 0;
    double gameTime = 0;  // seconds
    double realTime = 0;  // seconds
    float timeScale = 1.0f;
    std::string clock;  // the clock's local date-time text
    std::vector<StoreEntry> store;
    DumpJson platform;                       // the platform services' own state; null if none
    DumpJson analytics = DumpJson::array();  // events sent, oldest first, keys as reported
    std::vector<std::string> log;            // log lines of this app run
    const ClassRegistry* classes = nullptr;  // nullptr: ClassRegistry::instance()

    // Frame and times from the world's clock; the rest is left empty.
    static DumpContext FromWorld(const World& world);
};

// Keys, in this order: frame gameTime realTime timeScale clock store statics counts countsAll single all
// objects platform analytics log. Times are rounded to the microsecond. Fields keep their described order,
// analytics parameters their reported order. See docs/scene-format.md for the shape of each part.
DumpJson DumpState(const World& world, const DumpContext& context);

// The top-level key of the dump a path reads ("objects" for objects["A/B"].x), so a caller can fill only
// that part of the context; "" for the whole document or a malformed path.
std::string DumpSectionOf(std::string_view path);

// The value at `path` of DumpState(world, context), built from the part the path names only: one object,
// one class's instances or statics, one class's count, or one section. Null when not there; `error` set
// for a malformed path.
DumpJson DumpAt(const World& world, const DumpContext& context, std::string_view path, std::string& error);

// One component's described fields, references inlined one level deep, as DumpState shows it.
DumpJson DumpComponent(const World& world, Component& component);

// The shortest decimal that reads back as the same 32-bit float, as a JSON number (0.48f -> 0.48).
DumpJson FloatJson(float value);
std::string FloatText(float value);

struct ObjectPath {
    std::string path;
    GameObject* object = nullptr;
};
// Live (not destroyed) scene objects, or templates, in creation order with their paths: names from
// the root joined by '/', the n-th object on the same path suffixed "#n". Such a suffix moves to another
// object once an older one goes; an object's serial never does.
std::vector<ObjectPath> ObjectPaths(const World& world, bool templates = false);
// By path, or by serial as "#123".
GameObject* FindObjectByPath(const World& world, std::string_view path, bool templates = false);

}  // namespace lh
