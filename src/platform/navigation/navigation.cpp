/*
 * Turns the scene's ground and obstacle rectangles into a Detour navmesh and a walk grid, and
 * keeps the agents' records and planned paths. A changed scene or changed settings only mark the
 * mesh dirty; the next query, destination or warp reaches ensureBuilt, which rebuilds and then
 * places or re-plans the agents. A destination passes through setDestination to plan, which snaps
 * both ends to polygons, asks Detour for a corridor and straightens it into stored corners. hot_,
 * cold_ and paths_ share one agent index, so they must grow, swap and shrink together. findPath
 * and plan also share the scratch buffers polys_ and straight_, so neither result outlives the
 * next query there.
 */
#include "platform/navigation/navigation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "platform/log/log.h"
#include "platform/navigation/nav_components.h"
#include "platform/physics/volume.h"

namespace lh {

// Detour can be configured with 64-bit references; polys_.data() is handed to it directly, so the
// widths must match.
static_assert(std::is_same_v<dtPolyRef, uint32_t>, "polygon references are stored as 32-bit values");

namespace {

// Limit on the points of one straight path, start included; straight_ holds three floats for each,
// 192 in total.
constexpr int kMaxStraight = 64;
// Node pool of Detour's path search. A search that exhausts it still succeeds, with a partial
// corridor.
constexpr int kQueryNodes = 2048;

// Built on first use and shared by the snaps and the path searches, so both agree on which
// polygons count.
const dtQueryFilter& walkFilter() {
    static const dtQueryFilter filter;  // every polygon flag, no exclusions
    return filter;
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// World-space rectangle of a ground or obstacle; false when it has no usable area.
template <class C>
bool rectOf(const C& c, NavRect& r) {
    // With a centre at x 10, z 5 and a size of 4 by 6, the rectangle runs from (8, 2) to (12, 8)
    // in x and z.
    const glm::vec3 centre = c.transform().position() + c.center;
    const glm::vec3 half = c.size * 0.5f;
    // Zero and negative sizes fail the comparisons. size.y must be finite as well, although the
    // rectangle does not use it.
    if (!finite(centre) || !finite(half) || !(half.x > 0.0f) || !(half.z > 0.0f)) return false;
    r = NavRect{centre.x - half.x, centre.z - half.z, centre.x + half.x, centre.z + half.z, centre.y};
    return true;
}

}  // namespace

// Builds no mesh: dirty_ starts out true, so the first use does that.
Navigation::Navigation(const NavBuildSettings& settings) : settings_(settings) {
    polys_.resize(kMaxPathPolys);
    straight_.resize(kMaxStraight * 3);
}

Navigation::~Navigation() {
    for (AgentCold& c : cold_) {
        c.owner->nav_ = nullptr;
        c.owner->index_ = -1;
    }
    freeMesh();
}

void Navigation::attach(World& world) {
    world_ = &world;
    world.addSystem(this);
    world.setService<Navigation>(this);
}

void Navigation::detach(World& world) {
    world.removeSystem(this);
    // Another Navigation may have become the world's service since attach; that one must stay
    // registered.
    if (world.service<Navigation>() == this) world.setService<Navigation>(nullptr);
    if (world_ == &world) world_ = nullptr;
}

// May return null when nothing is attached and no world is current; Build then works from empty
// rectangle lists.
World* Navigation::targetWorld() const {
    return world_ ? world_ : World::current();
}

void Navigation::setSettings(const NavBuildSettings& s) {
    settings_ = s;
    dirty_ = true;
}

// The query refers to the mesh, so it goes first. Polygon references mean nothing outside the mesh
// that issued them, hence the cleared snaps. Calling this with nothing allocated is fine, since
// Detour's free functions accept null.
void Navigation::freeMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    polygons_ = 0;
    walk_.clear();
    for (TargetSnap& t : targetSnaps_) t.ref = 0;
}

// ---------------------------------------------------------------- building

bool Navigation::Build() {
    const auto t0 = std::chrono::steady_clock::now();
    // Cleared before the attempt, so a failed build is not repeated by each query: ensureBuilt
    // returns false until markDirty or setSettings raises the flag again.
    dirty_ = false;
    freeMesh();
    // The run's log where the world has one: every scene load builds a mesh, and the process-wide log
    // keeps its lines for the life of the process.
    World* world = targetWorld();
    Log* runLog = world ? world->service<Log>() : nullptr;
    Log& log = runLog ? *runLog : defaultLog();

    std::vector<NavRect> grounds, obstacles;
    if (World* w = world) {
        for (NavGround* g : w->FindObjectsOfType<NavGround>()) {
            NavRect r;
            if (!g->enabled()) continue;
            if (rectOf(*g, r))
                grounds.push_back(r);
            else
                log.warn("navigation: ground '" + g->gameObject().name + "' has no area; ignored");
        }
        for (NavObstacle* o : w->FindObjectsOfType<NavObstacle>()) {
            NavRect r;
            if (!o->enabled()) continue;
            if (rectOf(*o, r))
                obstacles.push_back(r);
            else
                log.warn("navigation: obstacle '" + o->gameObject().name + "' has no area; ignored");
        }
    }

    NavBuildResult built = buildNavMesh(grounds, obstacles, settings_);
    if (!built.mesh) {
        log.error("navigation: no navmesh: " + built.error);
        return false;
    }
    // From here the service owns the mesh, and freeMesh releases it.
    mesh_ = built.mesh;
    query_ = dtAllocNavMeshQuery();
    // A failure drops the mesh too, so mesh_ and query_ end up both set or both null; ensureBuilt
    // tests one and nearestPoly the other.
    if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
        freeMesh();
        log.error("navigation: no navmesh: could not set up path queries");
        return false;
    }
    // Made from the same rectangles as the mesh, so the two describe the same layout. constrain
    // lets moves through unchecked while this grid is empty.
    walk_.build(grounds, obstacles, built.cellSize * 0.5f, settings_.wallMargin, settings_.maxGridCells);
    polygons_ = built.polygons;
    ++builds_;
    buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    char line[160];
    std::snprintf(line, sizeof line,
                  "navigation: navmesh of %d polygons from %zu grounds and %zu obstacles in %.1f ms",
                  polygons_, grounds.size(), obstacles.size(), buildMs_);
    log.info(line);

    // A new mesh may have moved walls: agents are put back on it and their paths planned again.
    for (size_t i = 0; i < hot_.size(); ++i) {
        const int idx = static_cast<int>(i);
        // The stored destination is valid whenever kHasPath is set. If no new plan can be made,
        // the path is dropped, because its corners belong to the old mesh.
        if (hot_[i].flags & kUnplaced)
            place(idx);
        else if ((hot_[i].flags & kHasPath) && !plan(idx, cold_[i].destination))
            resetPath(idx);
    }
    // Cleared even if some agents found no mesh nearby. They keep kUnplaced and are tried again by
    // setDestination or the next successful build, not by each call to placed.
    pendingPlacement_ = false;
    return true;
}

bool Navigation::ensureBuilt() {
    if (dirty_) Build();
    return mesh_ != nullptr;
}

// ---------------------------------------------------------------- queries

bool Navigation::nearestPoly(const glm::vec3& p, uint32_t& ref, glm::vec3& out) const {
    // Keeps NaN and infinite coordinates out of Detour's search.
    if (!query_ || !finite(p)) return false;
    ref = 0;
    const dtStatus st = query_->findNearestPoly(&p.x, &settings_.snapExtents.x, &walkFilter(), &ref, &out.x);
    // Success alone is not enough: Detour also reports it, with a reference of 0, when no polygon
    // lies within the snap extents.
    return dtStatusSucceed(st) && ref != 0;
}

// A small ring of recent results: with eight slots, the ninth new target replaces the first.
// Targets are compared as bytes, so a near miss only costs another search. Failed snaps are not
// remembered.
bool Navigation::snapTarget(const glm::vec3& target, uint32_t& ref, glm::vec3& out) {
    for (const TargetSnap& t : targetSnaps_)
        if (t.ref != 0 && std::memcmp(&t.target, &target, sizeof target) == 0) {
            ref = t.ref;
            out = t.onMesh;
            return true;
        }
    if (!nearestPoly(target, ref, out)) return false;
    targetSnaps_[nextTargetSnap_] = TargetSnap{target, out, ref};
    nextTargetSnap_ = (nextTargetSnap_ + 1) % kTargetSnaps;
    return true;
}

bool Navigation::samplePosition(const glm::vec3& p, glm::vec3& out) {
    uint32_t ref;
    return ensureBuilt() && nearestPoly(p, ref, out);
}

bool Navigation::findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) {
    // Emptied first, so a failed call leaves no corners from an earlier one.
    corners.clear();
    if (!ensureBuilt()) return false;
    uint32_t startRef, endRef;
    glm::vec3 start, end;
    if (!nearestPoly(from, startRef, start) || !nearestPoly(to, endRef, end)) return false;
    int n = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, &start.x, &end.x, &walkFilter(), polys_.data(), &n,
                                        kMaxPathPolys)) ||
        n == 0)
        return false;
    // The corridor stopped short of the target's polygon, so the end becomes the point of the last
    // polygon reached that is nearest to the target.
    if (polys_[n - 1] != endRef) query_->closestPointOnPoly(polys_[n - 1], &to.x, &end.x, nullptr);
    int ns = 0;
    if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, polys_.data(), n, straight_.data(), nullptr,
                                                nullptr, &ns, kMaxStraight)))
        return false;
    for (int k = 0; k < ns; ++k)
        corners.emplace_back(straight_[k * 3], straight_[k * 3 + 1], straight_[k * 3 + 2]);
    return ns > 0;
}

// ---------------------------------------------------------------- agents

int Navigation::addAgent(NavMeshAgent& agent) {
    const int index = static_cast<int>(hot_.size());
    AgentHot h;
    h.pos = agent.transform().position();
    const glm::vec3 fwd = agent.transform().forward();
    const glm::vec2 f{fwd.x, fwd.z};
    const float fl = glm::length(f);
    // An object facing almost straight up or down has no usable direction on the plane; +z stands
    // in and avoids a division by zero.
    h.facing = fl > 1e-6f ? f / fl : glm::vec2(0.0f, 1.0f);
    h.flags = kUnplaced | (agent.stopped_ ? kStopped : 0);
    hot_.push_back(h);
    AgentCold cold;
    cold.owner = &agent;
    cold.transform = &agent.transform();
    cold.volume = agent.gameObject().GetComponent<Volume>();
    cold.destination = agent.destination_;
    cold_.push_back(cold);
    // Each agent has a fixed block of 24 corners: agent 3 owns entries 72 to 95.
    paths_.resize(hot_.size() * kMaxCorners);
    agent.nav_ = this;
    agent.index_ = index;
    syncSettings(index);
    // Without a current mesh the agent only waits for placement; adding one never triggers a
    // build.
    if (!dirty_ && mesh_)
        place(index);
    else
        pendingPlacement_ = true;
    return index;
}

// Fills the gap with the last agent, so an index held across a removal may point at a different
// agent or past the end. With five agents, removing index 1 moves agent 4 there, copies corners 96
// to 119 onto 24 to 47 and updates its owner's index_.
void Navigation::removeAgent(int index) {
    if (index < 0 || static_cast<size_t>(index) >= hot_.size()) return;
    // Read before the swap below overwrites this slot.
    NavMeshAgent* gone = cold_[index].owner;
    const size_t last = hot_.size() - 1;
    if (static_cast<size_t>(index) != last) {
        hot_[index] = hot_[last];
        cold_[index] = cold_[last];
        std::copy_n(paths_.begin() + last * kMaxCorners, kMaxCorners,
                    paths_.begin() + size_t(index) * kMaxCorners);
        cold_[index].owner->index_ = index;
    }
    hot_.pop_back();
    cold_.pop_back();
    paths_.resize(hot_.size() * kMaxCorners);
    gone->nav_ = nullptr;
    gone->index_ = -1;
}

void Navigation::syncSettings(int index) {
    AgentHot& a = hot_[index];
    const NavMeshAgent& o = *cold_[index].owner;
    a.speed = o.speed_;
    a.accel = o.acceleration_;
    // The component keeps degrees and the record radians: 180 becomes about 3.14.
    a.turnRate = glm::radians(o.angularSpeed_);
    a.stopDist = o.stoppingDistance_;
    a.radius = o.radius_;
}

// Leaves the corners and kHasPath alone, which lets a resumed agent carry on. Clearing vel makes
// velocity read zero at once.
void Navigation::setStopped(int index, bool stopped) {
    AgentHot& a = hot_[index];
    if (stopped) {
        a.flags |= kStopped;
        a.vel = glm::vec2(0.0f);
    } else {
        a.flags &= ~kStopped;
    }
}

// On failure kUnplaced stays set, and a later retry that fails warns again.
bool Navigation::place(int index) {
    AgentHot& a = hot_[index];
    uint32_t ref;
    glm::vec3 onMesh;
    if (!nearestPoly(a.pos, ref, onMesh)) {
        defaultLog().warn("navigation: agent '" + cold_[index].owner->gameObject().name +
                          "' is not near the navmesh; it stays where it is");
        return false;
    }
    a.pos = onMesh;
    a.flags &= ~kUnplaced;
    writeTransform(index);
    return true;
}

// More than a test: it may build the mesh and move the objects of waiting agents before it
// answers.
bool Navigation::placed(int index) {
    if (dirty_ || pendingPlacement_) {
        ensureBuilt();
        placePending();
    }
    return !(hot_[index].flags & kUnplaced);
}

void Navigation::placePending() {
    if (!pendingPlacement_ || !mesh_) return;
    for (size_t i = 0; i < hot_.size(); ++i)
        if (hot_[i].flags & kUnplaced) place(static_cast<int>(i));
    pendingPlacement_ = false;
}

bool Navigation::setDestination(int index, const glm::vec3& target) {
    if (!finite(target) || !ensureBuilt()) return false;
    if ((hot_[index].flags & kUnplaced) && !place(index)) return false;
    if (pathIsPlanFor(index, target)) return true;
    if (!plan(index, target)) return false;
    // Stored only once the plan has succeeded, so a refused target leaves the destination matching
    // the path still being walked.
    cold_[index].destination = target;
    return true;
}

// A plan depends only on the mesh, where the agent stands and the target. Its path is still the one the
// plan made while the path is kept and its first corner not passed: only plan sets the corners, and every
// other change to them either drops the path or passes a corner (a rebuild plans again or drops it).
// Compared as bytes, so a -0 against a 0 plans again.
bool Navigation::pathIsPlanFor(int index, const glm::vec3& target) const {
    const AgentHot& a = hot_[index];
    const AgentCold& c = cold_[index];
    return (a.flags & kHasPath) && a.cornerIdx == 0 &&
           std::memcmp(&target, &c.destination, sizeof target) == 0 &&
           std::memcmp(&a.pos, &c.plannedFrom, sizeof a.pos) == 0;
}

// Writes nothing to the agent until the queries have succeeded, so a failure keeps the previous
// path intact.
bool Navigation::plan(int index, const glm::vec3& target) {
    AgentHot& a = hot_[index];
    uint32_t startRef, endRef;
    glm::vec3 start, end;
    if (!nearestPoly(a.pos, startRef, start) || !snapTarget(target, endRef, end)) return false;
    int n = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, &start.x, &end.x, &walkFilter(), polys_.data(), &n,
                                        kMaxPathPolys)) ||
        n == 0)
        return false;
    bool truncated = false;
    if (polys_[n - 1] != endRef) {
        // Unreachable, or the corridor ran out of room: head for the nearest point reached so far.
        query_->closestPointOnPoly(polys_[n - 1], &target.x, &end.x, nullptr);
        // A corridor that filled all 512 entries may go on beyond them, so the path is marked as
        // cut short. A shorter one that misses the target's polygon is taken as the whole path.
        truncated = n == kMaxPathPolys;
    }
    int ns = 0;
    if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, polys_.data(), n, straight_.data(), nullptr,
                                                nullptr, &ns, kMaxStraight)) ||
        ns == 0)
        return false;
    // The first point is the start itself; an agent already at the end keeps that one point.
    const int first = ns > 1 ? 1 : 0;
    int count = ns - first;
    // Also catches a straight path that Detour cut off at 64 points, since that is well above the
    // 24 kept.
    if (count > kMaxCorners) {
        count = kMaxCorners;
        truncated = true;
    }
    PathPoint* path = &paths_[size_t(index) * kMaxCorners];
    for (int k = 0; k < count; ++k) {
        const float* p = &straight_[(first + k) * 3];
        path[k] = PathPoint{glm::vec3(p[0], p[1], p[2]), 0.0f};
    }
    // Summed from the back, where rest is 0: three corners spaced 3 and 4 apart get 7, 4 and 0.
    // For a truncated path this reaches only the last stored corner.
    for (int k = count - 2; k >= 0; --k)
        path[k].rest = path[k + 1].rest + glm::distance(path[k].p, path[k + 1].p);
    a.cornerIdx = 0;
    a.cornerCount = static_cast<uint16_t>(count);
    a.corner = path[0].p;
    a.restAfter = path[0].rest;
    // An old kTruncated is cleared before the new result is set; kStopped passes through
    // unchanged.
    a.flags = static_cast<uint8_t>((a.flags & ~kTruncated) | kHasPath | (truncated ? kTruncated : 0));
    // The agent's own position, not the snapped start, because pathIsPlanFor compares it with
    // a.pos byte for byte.
    cold_[index].plannedFrom = a.pos;
    return true;
}

bool Navigation::warp(int index, const glm::vec3& pos) {
    if (!ensureBuilt()) return false;
    uint32_t ref;
    glm::vec3 onMesh;
    // Resolved before the agent is touched, so a point off the mesh leaves its position and path
    // as they were.
    if (!nearestPoly(pos, ref, onMesh)) return false;
    AgentHot& a = hot_[index];
    a.pos = onMesh;
    a.flags &= ~kUnplaced;
    resetPath(index);
    writeTransform(index);
    return true;
}

void Navigation::resetPath(int index) {
    AgentHot& a = hot_[index];
    a.flags &= ~(kHasPath | kTruncated);
    a.cornerCount = 0;
    a.cornerIdx = 0;
    a.restAfter = 0;
    a.vel = glm::vec2(0.0f);
}

// On a path, adds the stretch to the current corner to the length after it: 2 away with restAfter
// 7 gives 9. If kHasPath is gone but corners remain, the result is the straight distance to the
// last corner; resetPath clears the count, which gives 0.
float Navigation::remainingDistance(int index) const {
    const AgentHot& a = hot_[index];
    if (a.cornerCount == 0) return 0.0f;
    if (a.flags & kHasPath) return glm::distance(a.pos, a.corner) + a.restAfter;
    return glm::distance(a.pos, paths_[size_t(index) * kMaxCorners + a.cornerCount - 1].p);
}

}  // namespace lh
