/*
 * Connects scene components to the Navigation service, which holds the working copy of agent data
 * and moves the objects. Ground and obstacle components only report that the mesh is out of date
 * when they are enabled or disabled. An agent component keeps its own settings and forwards
 * changes and queries through nav_ and index_, which mean something only while it is registered.
 * When it is not registered, setters still store their value and queries return zero or false.
 */
#include "platform/navigation/nav_components.h"

#include <cmath>

#include "engine/registry.h"
#include "engine/world.h"
#include "platform/navigation/navigation.h"

namespace lh {

namespace {

// Only raises a flag: Navigation::update() sees it and calls ensureBuilt() before steering any
// agent. Does nothing without a current world or a Navigation service.
void markNavigationDirty() {
    if (World* w = World::current())
        if (Navigation* nav = w->service<Navigation>()) nav->markDirty();
}

// Negative, NaN or infinite settings fall back to `fallback` rather than poisoning the agent step.
float sane(float v, float fallback) {
    // The comparison alone rejects NaN and negatives; isfinite is needed for +infinity. For
    // example, setSpeed(-2) stores 0.
    return std::isfinite(v) && v >= 0.0f ? v : fallback;
}

}  // namespace

// ---------------------------------------------------------------- NavGround, NavObstacle

void NavGround::Describe(Visitor& v) {
    v.field("center", center);
    v.field("size", size, {.required = true});
}
void NavGround::OnEnable() {
    markNavigationDirty();
}
void NavGround::OnDisable() {
    markNavigationDirty();
}

void NavObstacle::Describe(Visitor& v) {
    v.field("center", center);
    v.field("size", size, {.required = true});
}
void NavObstacle::OnEnable() {
    markNavigationDirty();
}
void NavObstacle::OnDisable() {
    markNavigationDirty();
}

// ---------------------------------------------------------------- NavMeshAgent

NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o),
      speed_(o.speed_),
      acceleration_(o.acceleration_),
      angularSpeed_(o.angularSpeed_),
      stoppingDistance_(o.stoppingDistance_),
      radius_(o.radius_),
      stopped_(o.stopped_),
      destination_(o.destination_) {}

NavMeshAgent::~NavMeshAgent() {
    if (nav_) nav_->removeAgent(index_);
}

void NavMeshAgent::Describe(Visitor& v) {
    v.field("speed", speed_);
    v.field("acceleration", acceleration_);
    v.field("angularSpeed", angularSpeed_);
    v.field("stoppingDistance", stoppingDistance_);
    v.field("radius", radius_);
    v.field("isStopped", stopped_, {.hidden = true});
    v.field("destination", destination_, {.hidden = true});
    v.op("Stop", &NavMeshAgent::Stop);
    v.op("Resume", &NavMeshAgent::Resume);
    v.op("ResetPath", &NavMeshAgent::ResetPath);
    v.op("SetSpeed", &NavMeshAgent::setSpeed);
}

void NavMeshAgent::OnEnable() {
    // An agent that is already registered keeps its index instead of being added a second time.
    if (nav_) return;
    if (World* w = World::current())
        if (Navigation* nav = w->service<Navigation>()) index_ = nav->addAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (nav_) nav_->removeAgent(index_);
}

void NavMeshAgent::setSpeed(float s) {
    speed_ = sane(s, 0.0f);
    if (nav_) nav_->syncSettings(index_);
}
void NavMeshAgent::setAcceleration(float a) {
    // A rejected value becomes 0, which steer() treats as no limit, so the agent takes its full
    // speed at once.
    acceleration_ = sane(a, 0.0f);
    if (nav_) nav_->syncSettings(index_);
}
void NavMeshAgent::setAngularSpeed(float degreesPerSecond) {
    angularSpeed_ = sane(degreesPerSecond, 0.0f);
    if (nav_) nav_->syncSettings(index_);
}
void NavMeshAgent::setStoppingDistance(float d) {
    stoppingDistance_ = sane(d, 0.0f);
    if (nav_) nav_->syncSettings(index_);
}
void NavMeshAgent::setRadius(float r) {
    radius_ = sane(r, 0.0f);
    if (nav_) nav_->syncSettings(index_);
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!nav_) return false;
    if (!nav_->setDestination(index_, target)) return false;
    // Stored only after the service accepts the target, so a refused call leaves destination()
    // matching the path still being walked.
    destination_ = target;
    return true;
}

void NavMeshAgent::setStopped(bool stopped) {
    // Kept even while unregistered. In separation a stopped agent is immovable: if two agents of
    // radius 0.5 stand 0.8 apart, the moving one takes the whole 0.2 overlap instead of 0.1,
    // before its push is capped.
    stopped_ = stopped;
    if (nav_) nav_->setStopped(index_, stopped);
}

float NavMeshAgent::remainingDistance() const {
    // 0 also means unregistered, so it does not by itself prove arrival.
    return nav_ ? nav_->remainingDistance(index_) : 0.0f;
}
bool NavMeshAgent::hasPath() const {
    return nav_ && nav_->hasPath(index_);
}
glm::vec3 NavMeshAgent::velocity() const {
    return nav_ ? nav_->velocity(index_) : glm::vec3(0.0f);
}
bool NavMeshAgent::Warp(const glm::vec3& pos) {
    return nav_ && nav_->warp(index_, pos);
}
void NavMeshAgent::ResetPath() {
    if (nav_) nav_->resetPath(index_);
}
bool NavMeshAgent::isOnNavMesh() const {
    return nav_ && nav_->placed(index_);
}

// ---------------------------------------------------------------- registration

void registerNavigationClasses(ClassRegistry& r) {
    r.add<NavGround>();
    r.add<NavObstacle>();
    r.add<NavMeshAgent>();
}

}  // namespace lh
