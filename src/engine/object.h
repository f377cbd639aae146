// Scene objects: a name, an active flag, a place in the hierarchy, a transform and components.
// Objects are created, cloned and destroyed only through the World, which owns them.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace lh {

class GameObject;

class Transform {
public:
    // Local values, relative to the parent (or the world for a root).
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 forward() const;
    glm::mat4 localToWorld() const;
    // The world placement as its rotation-and-scale part and its origin: localToWorld()'s upper 3x3 and
    // translation, composed without 4x4 products from the parent's remembered frame. Where localToWorld() is
    // finite the values are the same (a zero may differ in sign); where it is not, some value here is not
    // finite either. worldOrigin() is the origin alone, for a walk that turned nothing.
    struct WorldFrame {
        glm::mat3 linear{1.0f};
        glm::vec3 origin{0.0f};
    };
    WorldFrame worldFrame() const;
    glm::vec3 worldOrigin() const;
    // Turns the object so that its forward axis (+z) points at `target`, keeping it upright.
    void LookAt(const glm::vec3& target);

    GameObject& gameObject() const { return *owner_; }

    // The changed flag of the world placement, for caches of what depends on it (physics shapes). Take
    // ChangeStamp() when the cache is filled; changedSince(stamp) is then true once this transform or one
    // above it has been moved, turned, scaled or given another parent. The local values are plain fields,
    // so a change is noticed by comparing them with the values the last look saw: a write followed by a
    // write back in between two looks is no change, and a NaN field counts as changed at every look.
    bool changedSince(uint64_t stamp) const;
    // The same for turns, scales and new parents alone: false means worldFrame().linear is what it was at
    // `stamp` (only the origin can have moved).
    bool turnedSince(uint64_t stamp) const;
    static uint64_t ChangeStamp();
    // A look: from BeginLook() to EndLook() no transform is written, so changedSince compares each transform
    // with what it last saw once per look, however many volumes below it ask (their shared parents).
    static void BeginLook();
    static void EndLook();

private:
    friend class GameObject;
    // True (and the seen values and stamp updated) if the local values or the parent differ from the
    // last look.
    bool noteChange(ObjectId parent) const;
    // Compares this transform and every one above it with what they last saw (once per look; at every
    // call outside a look) and returns the stamp of the latest change among them.
    uint64_t lookUp() const;
    const Transform* above() const;
    // What a transform with children remembers for them until it or a transform above it changes, made
    // the first time a child asks: its world frame, its localToWorld() and that matrix's inverse. Childless
    // transforms (every walking body) keep none of it and stay small.
    struct Kept {
        WorldFrame frame;
        uint64_t frameAt = 0;  // the change clock when made; 0: never
        glm::mat4 toWorld{1.0f};
        glm::mat4 fromWorld{1.0f};
        uint64_t matrixAt = 0;
    };
    Kept& kept() const;
    const WorldFrame& keptFrame() const;
    const Kept& keptMatrices() const;

    GameObject* owner_ = nullptr;
    mutable glm::vec3 seenPosition_{0.0f};
    mutable glm::quat seenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 seenScale_{1.0f};
    mutable ObjectId seenParent_;
    mutable uint64_t changed_ = 0;   // the stamp of the last change seen
    mutable uint64_t lookedAt_ = 0;  // the look in which it was last compared
    mutable uint64_t turned_ = 0;    // the stamp of the last change of the rotation, the scale or the parent
    mutable uint64_t chainChanged_ = 0;  // the latest change here or above, as of the last lookUp
    mutable uint64_t chainTurned_ = 0;   // the same for turns, scales and parents
    mutable std::unique_ptr<Kept> kept_;
};

class GameObject {
public:
    std::string name;

    ObjectId id() const { return id_; }
    // Numbers objects 1, 2, 3... in creation order; never reused in its world, unlike the slot of id().
    long long serial() const { return serial_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    // Cached until the next change anywhere to an active flag, a parent link, the set of live objects or the
    // current world (HierarchyChanged); the walk up the parents runs once per change, not once per call.
    bool activeInHierarchy() const;
    // Activation runs creation steps the first time an object becomes active, then enable steps;
    // deactivation runs disable steps and ends the routines of every component below.
    void SetActive(bool on);

    GameObject* parent() const;
    // No parent link at all (a dead parent's link still counts as one): the local values are the world's.
    bool isRoot() const { return !parent_.valid(); }
    const std::vector<ObjectId>& children() const { return children_; }
    GameObject* child(size_t i) const;
    GameObject* FindChild(std::string_view childName) const;

    bool isTemplate() const { return template_; }
    bool isDestroyed() const { return destroyPending_; }
    bool survivesSceneLoad() const { return dontDestroy_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    Component* addComponentRaw(std::unique_ptr<Component> c);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject() { transform_.owner_ = this; }
    ObjectId id_;
    ObjectId parent_;
    std::vector<ObjectId> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool template_ = false;
    bool destroyPending_ = false;
    bool dontDestroy_ = false;
    bool live_ = false;  // has been through its scene load or instantiation
    long long seq_ = 0;
    long long serial_ = 0;
    mutable uint64_t activeEpoch_ = 0;  // the hierarchy epoch activeCached_ was computed in; 0: never
    mutable bool activeCached_ = false;
    bool activeInHierarchyWalk() const;  // fills the cache
};

namespace detail {
// Starts at 1, so an object's epoch of 0 is never current. The engine runs its worlds on one thread.
inline uint64_t hierarchyEpoch = 1;
}  // namespace detail

// Every change that can change an object's activeInHierarchy calls this; it ends every cached answer.
inline void HierarchyChanged() {
    ++detail::hierarchyEpoch;
}

inline bool GameObject::activeInHierarchy() const {
    return activeEpoch_ == detail::hierarchyEpoch ? activeCached_ : activeInHierarchyWalk();
}

inline Component* resolveComponent(ObjectId id, int32_t slot) {
    GameObject* o = resolveObject(id);
    // A negative slot turns into one past any object's component count.
    if (!o || static_cast<uint32_t>(slot) >= o->components().size()) return nullptr;
    return o->components()[static_cast<uint32_t>(slot)].get();
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    return static_cast<T*>(addComponentRaw(std::make_unique<T>(std::forward<A>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (ObjectId cid : children_)
        if (GameObject* c = resolveObject(cid))
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (ObjectId cid : children_)
        if (GameObject* c = resolveObject(cid)) c->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Ref<T>::get() const {
    if (!id.valid()) return nullptr;  // the common empty handle, without a call
    if constexpr (std::is_same_v<T, GameObject>) {
        return resolveObject(id);
    } else {
        return static_cast<T*>(resolveComponent(id, slot));
    }
}

template <class T>
void Ref<T>::assign(T* p) {
    if (!p) {
        reset();
        return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        id = p->id();
        slot = -1;
    } else {
        id = p->gameObject().id();
        slot = p->slot();
    }
}

}  // namespace lh
