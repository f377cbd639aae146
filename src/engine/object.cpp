#include "engine/object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/world.h"

namespace lh {

// ---------------------------------------------------------------- Transform

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1.0f), localScale);
    if (GameObject* p = owner_->parent()) return p->transform().localToWorld() * m;
    return m;
}

namespace {
// Stamps only grow, and one clock serves every transform, so stamps taken by different caches compare. The
// engine runs its worlds on one thread.
uint64_t changeClock = 1;
uint64_t lookClock = 0;
uint64_t currentLook = 0;  // 0 outside a look
}  // namespace

uint64_t Transform::ChangeStamp() { return changeClock; }
void Transform::BeginLook() { currentLook = ++lookClock; }
void Transform::EndLook() { currentLook = 0; }

bool Transform::noteChange(ObjectId parent) const {
    if (localPosition == seenPosition_ && localRotation == seenRotation_ && localScale == seenScale_ &&
        parent == seenParent_)
        return false;
    seenPosition_ = localPosition;
    seenRotation_ = localRotation;
    seenScale_ = localScale;
    seenParent_ = parent;
    changed_ = ++changeClock;
    return true;
}

bool Transform::changedSince(uint64_t stamp) const {
    // Every level is looked at even after a change is found, so that each one's stamp is current and a
    // later look by another cache compares against the same history.
    bool changed = false;
    for (const Transform* t = this; t;) {
        GameObject* p = t->owner_->parent();
        if (currentLook == 0 || t->lookedAt_ != currentLook) {
            t->noteChange(p ? p->id() : ObjectId{});
            t->lookedAt_ = currentLook;
        }
        if (t->changed_ > stamp) changed = true;
        t = p ? &p->transform() : nullptr;
    }
    return changed;
}

glm::vec3 Transform::position() const {
    if (GameObject* p = owner_->parent()) return glm::vec3(p->transform().localToWorld() * glm::vec4(localPosition, 1.0f));
    return localPosition;
}

void Transform::setPosition(const glm::vec3& world) {
    if (GameObject* p = owner_->parent())
        localPosition = glm::vec3(glm::inverse(p->transform().localToWorld()) * glm::vec4(world, 1.0f));
    else
        localPosition = world;
}

glm::quat Transform::rotation() const {
    if (GameObject* p = owner_->parent()) return p->transform().rotation() * localRotation;
    return localRotation;
}

void Transform::setRotation(const glm::quat& world) {
    if (GameObject* p = owner_->parent())
        localRotation = glm::inverse(p->transform().rotation()) * world;
    else
        localRotation = world;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }

void Transform::LookAt(const glm::vec3& target) {
    glm::vec3 d = target - position();
    float len = glm::length(d);
    if (len < 1e-6f) return;
    d /= len;
    float yaw = std::atan2(d.x, d.z);
    float pitch = -std::asin(glm::clamp(d.y, -1.0f, 1.0f));
    setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0)));
}

// ---------------------------------------------------------------- GameObject

bool GameObject::activeInHierarchyWalk() const {
    bool active = true;
    for (const GameObject* o = this; o; o = o->parent())
        if (!o->active_) {
            active = false;
            break;
        }
    activeCached_ = active;
    activeEpoch_ = detail::hierarchyEpoch;
    return active;
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    bool was = activeInHierarchy();
    active_ = on;
    HierarchyChanged();
    if (World* w = World::current()) w->activationChanged(*this, was);
}

GameObject* GameObject::parent() const { return resolveObject(parent_); }

GameObject* GameObject::child(size_t i) const { return i < children_.size() ? resolveObject(children_[i]) : nullptr; }

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (ObjectId id : children_)
        if (GameObject* c = resolveObject(id); c && c->name == childName) return c;
    return nullptr;
}

Component* GameObject::addComponentRaw(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->slot_ = static_cast<int32_t>(components_.size());
    components_.push_back(std::move(c));
    if (World* w = World::current()) w->componentAdded(*this, *raw);
    return raw;
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return lh::world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!owner_ || !owner_->live_ || owner_->isTemplate() || !owner_->activeInHierarchy()) return;
    if (on && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
        if (!started_) lh::world().startLater(*this);
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RefBase Component::selfRef() const { return RefBase{owner_ ? owner_->id() : ObjectId{}, slot_}; }

void Component::StartRoutine(Routine r) { lh::world().startRoutine(*this, std::move(r)); }
void Component::StopAllRoutines() { lh::world().stopRoutines(*this); }
void Component::Invoke(std::string_view op, float delay) { lh::world().invoke(*this, op, delay); }
void Component::CancelInvoke() { lh::world().cancelInvokes(*this); }

// ---------------------------------------------------------------- awaitables

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{WaitKind::GameSeconds, world().time().time + seconds, 0, {}};
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{WaitKind::RealSeconds, world().time().unscaledTime + seconds, 0, {}};
}
void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{WaitKind::Frames, 0, world().time().frameCount + frames, {}};
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{WaitKind::Until, 0, 0, predicate};
}

}  // namespace lh
