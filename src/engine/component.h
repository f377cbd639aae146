// The base of every behaviour on a scene object, and the macro that makes a class a component.
// Steps are opt-in virtuals; only classes that override OnUpdate join the frame list.
// Copying a component (template cloning) copies its fields, never its runtime state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/describe.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace lh {

class GameObject;
class Transform;
class World;

// A component's runtime state, held as a member: a copy of the component (a clone) starts from a fresh T
// rather than the original's, and assigning a component leaves it alone.
template <class T>
struct NotCopied : T {
    NotCopied() = default;
    NotCopied(const NotCopied&) : T() {}
    NotCopied& operator=(const NotCopied&) { return *this; }
};

// No routine entry: the end of a component's chain of routines.
inline constexpr uint32_t kNoRoutine = ~0u;

class Component {
public:
    Component() = default;
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual const char* className() const = 0;
    virtual std::unique_ptr<Component> cloneComponent() const = 0;
    virtual bool wantsUpdate() const { return false; }
    virtual void Describe(Visitor& v) { (void)v; }

    // Lifecycle, in the order the world calls them.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contacts, delivered after the physics step; `other` is the object of the other volume.
    virtual void OnTriggerEnter(GameObject& other) { (void)other; }
    virtual void OnParticleHit(GameObject& other) { (void)other; }
    virtual void OnTap() {}
    // App events.
    virtual void OnAppPause(bool paused) { (void)paused; }
    virtual void OnAppFocus(bool focused) { (void)focused; }
    virtual void OnAppQuit() {}

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Its creation step has run: it does once its object is first active in the hierarchy.
    bool created() const { return created_; }

    // Routines run to their first wait at once, then resume from the world's routine phase.
    void StartRoutine(Routine r);
    void StopAllRoutines();
    // Calls a described operation by name after `delay` game seconds.
    void Invoke(std::string_view op, float delay);
    void CancelInvoke();

    // Slot of this component on its object; with the object id this forms a Ref.
    int32_t slot() const { return slot_; }
    RefBase selfRef() const;

private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    int32_t slot_ = -1;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    long long seq_ = 0;           // creation order, for ties in the execution order
    int execOrder_ = 0;           // from the execution-order table
    // Its newest routine entry in routineWorld_, chained to the older ones there, so that stopping its
    // routines visits only its own entries (none ever started: nothing to visit). Entries left in another
    // world are found there by a scan.
    const World* routineWorld_ = nullptr;
    uint32_t routineHead_ = kNoRoutine;
    int32_t updatePos_ = -1;  // its entry in the world's list of per-frame steps; -1: none
};

template <class T>
RefKind refKindOf() {
    if constexpr (std::is_same_v<T, GameObject>) {
        return RefKind{};
    } else {
        return RefKind{T::kClassName,
                       [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};
    }
}

}  // namespace lh

// Put LH_COMPONENT(ClassName) at the top of every component class body.
#define LH_COMPONENT(T)                                                              \
public:                                                                              \
    static constexpr const char* kClassName = #T;                                    \
    const char* className() const override {                                         \
        return kClassName;                                                           \
    }                                                                                \
    std::unique_ptr<::lh::Component> cloneComponent() const override {               \
        return std::make_unique<T>(*this);                                           \
    }                                                                                \
    bool wantsUpdate() const override {                                              \
        return !std::is_same_v<decltype(&T::OnUpdate), void (::lh::Component::*)()>; \
    }                                                                                \
                                                                                     \
private:
