// The class registry: every component class by name, with its factory, its class-wide fields, the check the
// scene loader runs on it and its place in the execution order. The scene loader, state dumps, script calls
// and the world's step order all read it.
#pragma once

#include <concepts>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/describe.h"

namespace lh {

class Component;

// Returns "" when the component is fine, else what is wrong with it (one sentence).
using LoadCheck = std::function<std::string(const Component&)>;

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Class-wide values that outlive a scene load; reset by a new app run.
    std::function<void(Visitor&)> describeStatics;
    std::function<void()> resetStatics;
    std::function<bool(const Component*)> isInstance;
    // Run by the scene loader on a component once its fields are read, for rules that one field's FieldInfo
    // cannot state (two fields that must agree, a list indexed by spell id). Empty for most classes.
    LoadCheck loadCheck;
    // Lower runs first in every lifecycle step and in the frame. The world reads it when a component is
    // added, so it must be set before a scene is built.
    int order = 0;
};

// A class has its own load check when it declares `static std::string ValidateScene(const T&)`.
template <class T>
concept HasLoadCheck = requires(const T& t) {
    { T::ValidateScene(t) } -> std::convertible_to<std::string>;
};

template <class T>
concept HasStatics = requires(Visitor& v) {
    T::DescribeStatics(v);
    T::ResetStatics();
};

class ClassRegistry {
public:
    static ClassRegistry& instance();
    ClassRegistry() = default;
    // The name index points into this registry's entries; a copy would point into the original's.
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Registers T once; a second call returns the same entry, with its order kept. Entries never move, so
    // the reference stays valid while more classes are added.
    template <class T>
    ClassInfo& add();
    template <class T>
    void setOrder(int order) {
        add<T>().order = order;
    }

    const ClassInfo* find(std::string_view name) const;
    // In registration order.
    const std::deque<ClassInfo>& all() const { return classes_; }
    // nullptr for a class that is not registered or has no load check.
    const LoadCheck* loadCheckOf(std::string_view name) const;
    // 0 for a class that is not registered.
    int orderOf(std::string_view name) const;

    void resetAllStatics() const;

private:
    std::deque<ClassInfo> classes_;
    std::map<std::string, ClassInfo*, std::less<>> byName_;
};

template <class T>
ClassInfo& ClassRegistry::add() {
    if (auto it = byName_.find(std::string_view(T::kClassName)); it != byName_.end()) return *it->second;
    ClassInfo& info = classes_.emplace_back();
    info.name = T::kClassName;
    info.create = [] { return std::make_unique<T>(); };
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if constexpr (HasStatics<T>) {
        info.describeStatics = [](Visitor& v) { T::DescribeStatics(v); };
        info.resetStatics = [] { T::ResetStatics(); };
    }
    if constexpr (HasLoadCheck<T>) {
        info.loadCheck = [](const Component& c) {
            return std::string(T::ValidateScene(static_cast<const T&>(c)));
        };
    }
    byName_.emplace(info.name, &info);
    return info;
}

}  // namespace lh
