/*
 * Composes a transform's world placement from its parent chain and remembers results per parent,
 * checking them against change stamps, and runs the enable hooks of components and the active
 * state of objects. Local values are plain fields, so nothing is notified when they are written:
 * each query goes up the chain through lookUp, which compares fields with their last seen values
 * and stamps differences from one shared clock. Kept frames and matrices are rebuilt when a newer
 * stamp appears. Creation, routines and delayed calls are handed to the current World.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/world.h"

namespace lh {

// ---------------------------------------------------------------- Transform

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1.0f), localScale);
    if (const Transform* up = above()) return up->keptMatrices().toWorld * m;
    return m;
}

namespace {
// Stamps only grow, and one clock serves every transform, so stamps taken by different caches compare. The
// engine runs its worlds on one thread.
uint64_t changeClock = 1;
// Incremented before use, so the first look is 1 and a transform's initial lookedAt_ of 0 matches
// none.
uint64_t lookClock = 0;
uint64_t currentLook = 0;  // 0 outside a look
}  // namespace

uint64_t Transform::ChangeStamp() {
    return changeClock;
}
void Transform::BeginLook() {
    currentLook = ++lookClock;
}
void Transform::EndLook() {
    currentLook = 0;
}

bool Transform::noteChange(ObjectId parent) const {
    const bool turned =
        !(localRotation == seenRotation_ && localScale == seenScale_ && parent == seenParent_);
    if (!turned && localPosition == seenPosition_) return false;
    seenPosition_ = localPosition;
    seenRotation_ = localRotation;
    seenScale_ = localScale;
    seenParent_ = parent;
    changed_ = ++changeClock;
    // A pure move leaves turned_ behind: with the clock at 7, it sets changed_ to 8 and
    // turnedSince(7) stays false unless something above turned.
    if (turned) turned_ = changed_;
    return true;
}

const Transform* Transform::above() const {
    if (!owner_->parent_.valid()) return nullptr;  // a root, without the look-up
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

uint64_t Transform::lookUp() const {
    if (currentLook != 0 && lookedAt_ == currentLook) return chainChanged_;
    // Every level is looked at, the top first, so that each one's stamp is current and a later look by
    // another cache compares against the same history.
    const Transform* up = above();
    const uint64_t upChanged = up ? up->lookUp() : 0;
    // Passes the resolved parent's id, not the stored link, so a parent's destruction counts as a
    // new parent and is stamped.
    noteChange(up ? up->owner_->id() : ObjectId{});
    chainChanged_ = std::max(changed_, upChanged);
    // Reading the parent's chainTurned_ directly is valid only because its lookUp has just run.
    chainTurned_ = up ? std::max(turned_, up->chainTurned_) : turned_;
    lookedAt_ = currentLook;
    return chainChanged_;
}

bool Transform::changedSince(uint64_t stamp) const {
    return lookUp() > stamp;
}

bool Transform::turnedSince(uint64_t stamp) const {
    // Called for its side effect: it refreshes chainTurned_.
    lookUp();
    return chainTurned_ > stamp;
}

Transform::WorldFrame Transform::worldFrame() const {
    // The same products and sums, in the same order, as the 4x4 path: what that path adds besides them are
    // terms of zero.
    const glm::mat3 r = glm::mat3_cast(localRotation);
    // Scaling the columns equals multiplying by the scale matrix on the right, so scale applies
    // before rotation.
    const glm::mat3 local(r[0] * localScale.x, r[1] * localScale.y, r[2] * localScale.z);
    if (const Transform* up = above()) {
        const WorldFrame& u = up->keptFrame();
        // With a parent that doubles sizes and sits at (10,0,0), a local position of (1,0,0) lands
        // at (12,0,0).
        return WorldFrame{u.linear * local, u.linear * localPosition + u.origin};
    }
    return WorldFrame{local, localPosition};
}

glm::vec3 Transform::worldOrigin() const {
    if (const Transform* up = above()) {
        const WorldFrame& u = up->keptFrame();
        return u.linear * localPosition + u.origin;
    }
    return localPosition;
}

Transform::Kept& Transform::kept() const {
    if (!kept_) kept_ = std::make_unique<Kept>();
    return *kept_;
}

// Every later change takes a stamp above the clock read when a kept value is made, so it holds while the
// chain's latest change is not newer.
const Transform::WorldFrame& Transform::keptFrame() const {
    const uint64_t latest = lookUp();
    Kept& k = kept();
    if (k.frameAt == 0 || latest > k.frameAt) {
        k.frame = worldFrame();
        // The clock may be ahead of this chain's latest change: made at clock 12 with latest 8,
        // the frame holds until this chain gets a stamp of 13 or more.
        k.frameAt = changeClock;
    }
    return k.frame;
}

const Transform::Kept& Transform::keptMatrices() const {
    const uint64_t latest = lookUp();
    Kept& k = kept();
    if (k.matrixAt == 0 || latest > k.matrixAt) {
        k.toWorld = localToWorld();
        // Built together with toWorld so one stamp covers both. The inverse exists only while no
        // scale along the chain is zero.
        k.fromWorld = glm::inverse(k.toWorld);
        k.matrixAt = changeClock;
    }
    return k;
}

glm::vec3 Transform::position() const {
    if (const Transform* up = above())
        return glm::vec3(up->keptMatrices().toWorld * glm::vec4(localPosition, 1.0f));
    return localPosition;
}

// Under an unturned, unscaled parent at (10,0,0), a world position of (12,0,0) is stored as
// (2,0,0). The write takes no stamp here; the next lookUp finds it.
void Transform::setPosition(const glm::vec3& world) {
    if (const Transform* up = above())
        localPosition = glm::vec3(up->keptMatrices().fromWorld * glm::vec4(world, 1.0f));
    else
        localPosition = world;
}

glm::quat Transform::rotation() const {
    // Multiplies rotations alone up the chain, so scales never enter the result.
    if (GameObject* p = owner_->parent()) return p->transform().rotation() * localRotation;
    return localRotation;
}

void Transform::setRotation(const glm::quat& world) {
    if (GameObject* p = owner_->parent())
        localRotation = glm::inverse(p->transform().rotation()) * world;
    else
        localRotation = world;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}

void Transform::LookAt(const glm::vec3& target) {
    glm::vec3 d = target - position();
    float len = glm::length(d);
    // A target at the object's own position gives no direction; the rotation is kept and the
    // division below avoided.
    if (len < 1e-6f) return;
    d /= len;
    float yaw = std::atan2(d.x, d.z);
    // Negated because a positive turn about +x tips +z downwards: d.y of 0.5 gives a pitch of -30
    // degrees. The clamp keeps rounding from pushing asin out of its domain.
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
    // Must be read before the flag changes, since the world is told the earlier state.
    bool was = activeInHierarchy();
    active_ = on;
    // Ends cached answers before the world reacts, so activeInHierarchy calls made from there see
    // the new flag.
    HierarchyChanged();
    if (World* w = World::current()) w->activationChanged(*this, was);
}

GameObject* GameObject::parent() const {
    return resolveObject(parent_);
}

GameObject* GameObject::child(size_t i) const {
    return i < children_.size() ? resolveObject(children_[i]) : nullptr;
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (ObjectId id : children_)
        if (GameObject* c = resolveObject(id); c && c->name == childName) return c;
    return nullptr;
}

Component* GameObject::addComponentRaw(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    // The size before the push is the index the component will occupy, which handles use to find
    // it.
    raw->slot_ = static_cast<int32_t>(components_.size());
    components_.push_back(std::move(c));
    if (World* w = World::current()) w->componentAdded(*this, *raw);
    return raw;
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return lh::world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, but hooks run only for a live, active, non-template object.
    if (!owner_ || !owner_->live_ || owner_->isTemplate() || !owner_->activeInHierarchy()) return;
    if (on && !enabledCalled_) {
        // Set before the hook, so a SetEnabled(false) made inside OnEnable still runs OnDisable.
        enabledCalled_ = true;
        OnEnable();
        if (!started_) lh::world().startLater(*this);
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RefBase Component::selfRef() const {
    return RefBase{owner_ ? owner_->id() : ObjectId{}, slot_};
}

void Component::StartRoutine(Routine r) {
    lh::world().startRoutine(*this, std::move(r));
}
void Component::StopAllRoutines() {
    lh::world().stopRoutines(*this);
}
void Component::Invoke(std::string_view op, float delay) {
    lh::world().invoke(*this, op, delay);
}
void Component::CancelInvoke() {
    lh::world().cancelInvokes(*this);
}

// ---------------------------------------------------------------- awaitables

void WaitSeconds::await_suspend(Routine::Handle h) const {
    // Suspending only records an absolute deadline: 2 seconds requested at game time 10 gives 12.
    h.promise().wait = RoutineWait{WaitKind::GameSeconds, world().time().time + seconds, 0, {}};
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{WaitKind::RealSeconds, world().time().unscaledTime + seconds, 0, {}};
}
void NextFrame::await_suspend(Routine::Handle h) const {
    // One frame requested at frame 100 is recorded as frame 101.
    h.promise().wait = RoutineWait{WaitKind::Frames, 0, world().time().frameCount + frames, {}};
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{WaitKind::Until, 0, 0, predicate};
}

}  // namespace lh
