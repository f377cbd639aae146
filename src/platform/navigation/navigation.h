// The navigation service: builds the navmesh from the scene's grounds and obstacles, answers path queries
// through Detour, and moves every enabled NavMeshAgent each frame (Late phase, game time) along its
// straight path with our own steering and a light separation on a uniform grid over the mesh bounds.
// It is the only writer of an agent's position: the agent's object follows the agent, never the reverse.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/world.h"
#include "platform/navigation/navmesh_build.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace lh {

class NavMeshAgent;
class Transform;
class Physics;
class Volume;

class Navigation : public System {
public:
    explicit Navigation(const NavBuildSettings& settings = {});
    // Agents still registered are told the service is gone; the world is not touched (it may be gone first).
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Adds this as a system and as the world's Navigation service; detach before the service dies
    // if the world is to keep running.
    void attach(World& world);
    void detach(World& world);

    // ---- the mesh ----
    // Builds from the enabled NavGround and NavObstacle components of the attached (else current) world.
    // Logs the polygon count and build time; on failure logs why and leaves no mesh.
    bool Build();
    // The set of grounds or obstacles changed; the next use rebuilds.
    void markDirty() { dirty_ = true; }
    // Builds if the set changed since the last build; true when a mesh is available.
    bool ensureBuilt();
    bool hasMesh() const { return mesh_ != nullptr; }
    int polygonCount() const { return polygons_; }
    double lastBuildMs() const { return buildMs_; }
    int buildCount() const { return builds_; }
    const NavBuildSettings& settings() const { return settings_; }
    void setSettings(const NavBuildSettings& s);
    // For peers that share the mesh (the benchmark's crowd); null before a build.
    dtNavMesh* navMesh() const { return mesh_; }

    // ---- queries (build on demand) ----
    // The nearest point on the mesh within the snap extents.
    bool samplePosition(const glm::vec3& p, glm::vec3& out);
    // Straight-path corners from `from` to the mesh point nearest `to`, both ends included.
    // Unreachable targets give the path to the nearest reachable point.
    bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners);
    // Where moving agents may stand: on a ground and clear of every obstacle (plus the wall margin).
    bool walkable(const glm::vec3& p) const { return walk_.walkable(p.x, p.z); }

    // ---- the frame ----
    void onPhase(Phase phase, World& world) override;
    void onObjectDestroyed(GameObject& obj) override;
    // One step of every agent by `dt` game seconds; dt <= 0 holds everyone (snaps still happen).
    void update(float dt);
    size_t agentCount() const { return hot_.size(); }

private:
    friend class NavMeshAgent;

    static constexpr int kMaxCorners = 24;  // corners kept per agent; a longer path is re-planned at its end
    static constexpr int kMaxPathPolys = 512;
    static constexpr int kMaxNeighbours = 6;

    enum Flags : uint8_t {
        kHasPath = 1,    // following corners
        kStopped = 2,    // held in place; still pushes others away
        kUnplaced = 4,   // not yet snapped onto a mesh; does not move
        kTruncated = 8,  // the stored corners end short of the destination
    };

    // Touched every frame, for every agent: kept small and contiguous.
    struct AgentHot {
        glm::vec3 pos{0.0f};
        glm::vec3 corner{0.0f};  // the corner being walked to
        glm::vec2 vel{0.0f};     // xz steering velocity
        glm::vec2 facing{0.0f, 1.0f};
        float speed = 0, accel = 0, turnRate = 0, stopDist = 0, radius = 0;
        float restAfter = 0;  // path length from `corner` to the end
        uint16_t cornerIdx = 0, cornerCount = 0;
        uint8_t flags = kUnplaced;
    };
    struct AgentCold {
        NavMeshAgent* owner = nullptr;
        Transform* transform = nullptr;
        // The object's hit volume, told of every move written (it lives and dies with the object, which
        // takes the agent with it); null when it has none. Further volumes on the object are found by
        // physics' own look.
        Volume* volume = nullptr;
        Physics* physics = nullptr;  // the service and slot `volume` had when last looked at
        uint32_t slot = 0;
        glm::vec3 destination{0.0f};  // the target of the last plan whenever the agent has a path
        glm::vec3 plannedFrom{0.0f};  // where the agent stood for the last plan
    };
    struct PathPoint {
        glm::vec3 p;
        float rest;  // path length from this point to the end
    };

    // Used by NavMeshAgent.
    int addAgent(NavMeshAgent& agent);
    void removeAgent(int index);
    void syncSettings(int index);
    void setStopped(int index, bool stopped);
    bool setDestination(int index, const glm::vec3& target);
    bool warp(int index, const glm::vec3& pos);
    void resetPath(int index);
    float remainingDistance(int index) const;
    bool hasPath(int index) const { return hot_[index].flags & kHasPath; }
    bool placed(int index);
    glm::vec3 velocity(int index) const { return {hot_[index].vel.x, 0.0f, hot_[index].vel.y}; }
    glm::vec3 position(int index) const { return hot_[index].pos; }

    World* targetWorld() const;
    void freeMesh();
    bool place(int index);
    void placePending();
    bool plan(int index, const glm::vec3& target);
    bool pathIsPlanFor(int index, const glm::vec3& target) const;
    bool nearestPoly(const glm::vec3& p, uint32_t& ref, glm::vec3& out) const;
    // nearestPoly for a plan's target, remembered for the last few targets: most agents head for one of a
    // few points (the base, a warrior). Forgotten with the mesh.
    bool snapTarget(const glm::vec3& target, uint32_t& ref, glm::vec3& out);
    void advanceCorner(AgentHot& a, int index);
    // The frame's two per-agent steps, defined inline where the frame runs: kept in its loop, their set-up
    // (the grid's arrays, the agent's fields) is loaded once rather than once an agent.
    inline void steer(AgentHot& a, int index, float dt, glm::vec2& next);
    inline glm::vec2 separation(int index, glm::vec2 p, float dt) const;
    void buildGrid(float reach);
    uint32_t cellColumn(float x) const { return clampCell((x - gridMinX_) * gridInv_, gridW_); }
    uint32_t cellRow(float z) const { return clampCell((z - gridMinZ_) * gridInv_, gridH_); }
    static uint32_t clampCell(float f, uint32_t n) {
        return f > 0.0f ? std::min(static_cast<uint32_t>(std::min(f, 1e9f)), n - 1) : 0u;
    }
    // Where a move from `from` toward `to` may end on the walk grid (sliding along a wall, or staying).
    glm::vec2 constrain(glm::vec2 from, glm::vec2 to) const {
        if (walk_.empty()) return to;
        const glm::vec2 delta = to - from;
        const float len = std::max(std::abs(delta.x), std::abs(delta.y));
        if (len < walk_.cell() && walk_.walkable(to.x, to.y)) return to;  // the usual short, free step
        return constrainLong(from, to);
    }
    glm::vec2 constrainLong(glm::vec2 from, glm::vec2 to) const;
    void settleIfCrowded(AgentHot& a, glm::vec2 from, glm::vec2 intended, glm::vec2 reached);
    void writeTransform(int index);

    NavBuildSettings settings_;
    World* world_ = nullptr;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    WalkGrid walk_;
    bool dirty_ = true;
    bool pendingPlacement_ = false;
    int polygons_ = 0;
    int builds_ = 0;
    double buildMs_ = 0;

    std::vector<AgentHot> hot_;
    std::vector<AgentCold> cold_;
    std::vector<PathPoint> paths_;  // kMaxCorners per agent, same index as hot_

    // Per-frame scratch, grown only when the agent count grows.
    std::vector<glm::vec2> next_;
    std::vector<uint32_t> cellKey_;
    std::vector<uint32_t> cellStart_;
    // The grid's entries in cell order, one array per field so that separation tests several neighbours in
    // one go; each holds kGridPad entries past the last so a group of tests may read beyond the end.
    static constexpr size_t kGridPad = 4;
    std::vector<float> gridX_, gridZ_, gridR_;
    std::vector<uint32_t> gridIndex_;  // agent index; top bit set when the agent is held in place
    float gridReach_ = 1.0f, gridCell_ = 1.0f, gridInv_ = 1.0f, gridMinX_ = 0.0f, gridMinZ_ = 0.0f;
    uint32_t gridW_ = 1, gridH_ = 1;
    alignas(16) float gridLow_[4] = {};  // the grid's corner as x, x, z, z
    alignas(16) float gridTop_[4] = {};  // the last column and row as x, x, z, z
    float turnAngle_ = -1.0f, turnCos_ = 1.0f,
          turnSin_ = 0.0f;  // cos and sin of the last step's largest turn

    struct TargetSnap {
        glm::vec3 target{0.0f}, onMesh{0.0f};
        uint32_t ref = 0;  // 0: unused
    };
    static constexpr size_t kTargetSnaps = 8;
    TargetSnap targetSnaps_[kTargetSnaps];
    size_t nextTargetSnap_ = 0;

    // Query scratch.
    std::vector<uint32_t> polys_;
    std::vector<float> straight_;
};

}  // namespace lh
