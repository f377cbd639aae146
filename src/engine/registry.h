// The class registry: every component class by name, with its factory, its class-wide fields and
// its place in the one execution-order table. The scene loader, state dumps and script calls use it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/describe.h"

namespace lh {

class Component;

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Class-wide values that outlive a scene load; reset by a new app run.
    std::function<void(Visitor&)> describeStatics;
    std::function<void()> resetStatics;
    std::function<bool(const Component*)> isInstance;
};

class ClassRegistry {
public:
    static ClassRegistry& instance();

    template <class T>
    ClassInfo& add();
    const ClassInfo* find(std::string_view name) const;
    const std::vector<ClassInfo>& all() const { return classes_; }

    // Lower runs first in every lifecycle step and in the frame; classes not listed run at 0.
    void setOrder(const std::string& name, int order) { order_[name] = order; }
    int orderOf(std::string_view name) const;

    void resetAllStatics() const;

private:
    std::vector<ClassInfo> classes_;
    std::map<std::string, int, std::less<>> order_;
};

template <class T>
concept HasStatics = requires(Visitor& v) {
    T::DescribeStatics(v);
    T::ResetStatics();
};

template <class T>
ClassInfo& ClassRegistry::add() {
    for (auto& c : classes_)
        if (c.name == T::kClassName) return c;
    ClassInfo info;
    info.name = T::kClassName;
    info.create = [] { return std::make_unique<T>(); };
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if constexpr (HasStatics<T>) {
        info.describeStatics = [](Visitor& v) { T::DescribeStatics(v); };
        info.resetStatics = [] { T::ResetStatics(); };
    }
    classes_.push_back(std::move(info));
    return classes_.back();
}

}  // namespace lh
