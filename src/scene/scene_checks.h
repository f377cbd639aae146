// Per-class checks that the scene loader runs on a component after its fields are read, for rules
// that one field's FieldInfo cannot state (two fields that must agree, a list indexed by spell id).
// A class opts in with `static std::string ValidateScene(const T&)` and registerSceneClass<T>().
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"

namespace lh {

// Returns "" when the component is fine, else what is wrong with it (one sentence).
using SceneCheck = std::function<std::string(const Component&)>;

template <class T>
concept HasSceneCheck = requires(const T& t) {
    { T::ValidateScene(t) } -> std::convertible_to<std::string>;
};

class SceneChecks {
public:
    static SceneChecks& instance();

    void add(std::string className, SceneCheck check) { checks_[std::move(className)] = std::move(check); }
    const SceneCheck* find(std::string_view className) const {
        auto it = checks_.find(className);
        return it == checks_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, SceneCheck, std::less<>> checks_;
};

// Registers T with the class registry and, if T declares ValidateScene, its check. Call it from a
// registration function, never from a static initialiser.
template <class T>
ClassInfo& registerSceneClass(ClassRegistry& classes = ClassRegistry::instance(),
                              SceneChecks& checks = SceneChecks::instance()) {
    ClassInfo& info = classes.add<T>();
    if constexpr (HasSceneCheck<T>) {
        checks.add(T::kClassName, [](const Component& c) { return std::string(T::ValidateScene(static_cast<const T&>(c))); });
    }
    return info;
}

}  // namespace lh
