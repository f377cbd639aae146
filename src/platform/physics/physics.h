// The physics service: trigger contacts between hit volumes, ray casts and the segment casts that
// particles use. Volumes live in a uniform grid over the ground plane (XZ), hashed so the scene needs no
// bounds, and are re-bucketed only when they cross a cell edge. Contacts are found during the physics
// phase, buffered, and delivered after the step, so no callback ever sees the grid mid-update.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/world.h"
#include "platform/physics/ray.h"
#include "platform/physics/volume.h"

namespace lh {

struct PhysicsSettings {
    float cellSize = 4.0f;       // edge of a grid cell on the ground plane, in world units
    int maxCellsPerVolume = 64;  // volumes covering more cells are tested against everything instead
    int bucketCount = 4096;      // hash buckets for the cells; rounded up to a power of two
};

struct RayHit {
    GameObject* object = nullptr;  // valid until the end of the frame
    Volume* volume = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Counts from the last step, for tests, benchmarks and debugging.
struct PhysicsStats {
    size_t volumes = 0;
    size_t overlaps = 0;     // volume pairs touching after the last step
    size_t enters = 0;       // new pairs found by the last step
    size_t rebucketed = 0;   // volumes that changed cells in the last step
    size_t gridEntries = 0;  // cell entries plus large volumes: a leak shows here first
};

// Contact rules:
// - A pair is tested only if at least one of its volumes is a trigger. Two volumes of one object never
//   pair, nor do volumes of an object and of one of its ancestors: a figure does not touch itself.
// - "Enter" goes once per new overlapping pair, to the enabled components of both objects, the trigger's
//   object first (for two triggers, the one in the lower registration slot). A volume that goes off forgets
//   its pairs, so when it comes on again every body inside it enters again, even if it went off and on within
//   one frame.
// - Delivery skips any object that is gone or whose destroy has been requested, checked before every call.
// - Queries (Raycast, OverlapSphere) see volumes as of the last step or as they were when switched on;
//   volumes whose object is being destroyed are left out.
// - Order is deterministic: contacts go out sorted by the volumes' registration slots.
class Physics : public System {
public:
    explicit Physics(PhysicsSettings settings = {});
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Adds this as a system and as the Physics service of `world`, and takes in volumes already on.
    void attach(World& world);
    void detach(World& world);

    void onPhase(Phase phase, World& world) override;
    void onObjectDestroyed(GameObject& obj) override;

    // Refreshes shapes, finds new contacts and delivers them: what the physics phase runs.
    void step(World& world);

    // The first volume (trigger or solid) whose surface the ray crosses within maxDistance. A volume that
    // contains the origin is not reported. `direction` need not be unit length; zero gives no hit.
    std::optional<RayHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask = kDefaultRaycastLayers) const;
    std::optional<RayHit> Raycast(const Ray& ray, float maxDistance,
                                  uint32_t layerMask = kDefaultRaycastLayers) const {
        return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
    }
    // Raycast that also skips every volume of `ignore` (a particle effect's own object).
    std::optional<RayHit> castSegment(const glm::vec3& from, const glm::vec3& to, uint32_t layerMask,
                                      ObjectId ignore) const;

    // Whether any volume of the layers, other than those of `ignore`, has bounds touching the box [min, max]:
    // false means no segment inside the box can hit one and no sphere inside it can touch one, so callers
    // with many small casts in one place (a spray) can test them all at once. A box that is not finite is
    // near everything.
    bool anyNear(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, ObjectId ignore) const;

    // Volumes touching the sphere, in registration order; `out` is cleared first.
    void OverlapSphere(const glm::vec3& center, float radius, std::vector<Volume*>& out,
                       uint32_t layerMask = kAllLayers) const;

    // The shape a registered volume is tested with, as of the last step (or its registration).
    std::optional<WorldShape> shapeOf(const Volume& v) const;

    PhysicsStats stats() const;
    const PhysicsSettings& settings() const { return settings_; }

    // Called by volumes as they switch on and off; adding twice is harmless.
    void addVolume(Volume& v);
    void removeVolume(Volume& v);
    // Volume::carriedTo for `v` in slot `proxy`: noted for the next step. False (and nothing noted) when the
    // slot does not hold `v`: the caller's slot is out of date. Only the pointer is compared, so a mover
    // that keeps the slot tells physics without touching the volume.
    bool carry(uint32_t proxy, const Volume& v, bool turned);

private:
    struct Proxy {
        Volume* volume = nullptr;  // nullptr: free slot
        ObjectId object;
        ObjectId root;  // topmost ancestor, to skip the ancestor walk for unrelated objects
        WorldShape shape;
        // What `shape` was computed from: the transform's change stamp and the volume's own fields. A
        // volume whose transform chain and fields stayed put keeps its shape and cells.
        uint64_t stamp = 0;
        glm::vec3 center{0.0f};
        glm::vec3 extent{0.0f};
        glm::vec3 offset{0.0f};  // the shape's center less the object's origin, as of the last full shape
        bool carried = false;    // its Carried record holds
        bool box = false;        // a BoxVolume: a turn about the vertical gets its bounds directly
        uint32_t layerBit = 1;
        bool trigger = false;
        bool inGrid = false;  // bucketed in the cells below, else in large_ (or nowhere if invalid)
        bool large = false;
        int32_t cx0 = 0, cz0 = 0, cx1 = 0, cz1 = 0;
        mutable uint32_t mark = 0;  // last query that saw it, so a volume in many cells is tested once
    };
    // A carried volume (its mover tells it when it moved) on a root object: the local values its shape was
    // made from, compared directly with the transform's instead of a look up the chain. Beside the proxies,
    // in the same slots, so the pair search does not wade through them.
    // The mover's tells land here alone, so a tell touches one small record.
    struct Carried {
        const Volume* volume = nullptr;  // as in the proxy: what a tell's slot is checked against
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool mover = false;  // told at least once: kept as carried whenever it is a root
        bool told = false;   // moved by its mover since the last step
        bool toldTurn = false;
    };
    struct Enter {
        ObjectId a;  // the trigger's object
        ObjectId b;
    };

    void adopt(World& world);
    // Recomputes a volume's shape and cells if it moved (or always, when `force`).
    void refresh(uint32_t index, bool force = false);
    // refresh for a carried volume: unchanged, or moved (and turned about the vertical) after its mover's
    // tell; false for anything else (the full refresh then runs).
    bool refreshCarried(uint32_t index, Proxy& p, const Volume& v);
    // The shape's cells after a change: re-bucketed if they moved.
    void recell(uint32_t index);
    // Set by every change that can change the pairs: a shape recomputed, a layer or trigger flag changed, a
    // volume added or removed.
    bool pairsStale_ = true;
    void place(uint32_t index);
    void unplace(uint32_t index);
    void findPairs();
    void deliver(World& world);
    bool related(const Proxy& a, const Proxy& b) const;
    bool touching(const Proxy& a, const Proxy& b) const;
    int32_t cellOf(float x) const;
    void cellsOf(const glm::vec3& min, const glm::vec3& max, int32_t& cx0, int32_t& cz0, int32_t& cx1,
                 int32_t& cz1) const;
    uint32_t bucketOf(int32_t cx, int32_t cz) const;
    template <class Fn>
    void forEachNear(const glm::vec3& min, const glm::vec3& max, Fn fn) const;
    std::optional<RayHit> cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                               uint32_t layerMask, ObjectId ignore) const;
    bool rayTest(const Proxy& p, const glm::vec3& origin, const glm::vec3& dir, float limit, float& t,
                 glm::vec3& normal) const;
    uint32_t nextMark() const;

    PhysicsSettings settings_;
    float invCell_ = 0.25f;
    uint32_t bucketMask_ = 0;
    std::vector<Proxy> proxies_;
    std::vector<Carried> carried_;  // same slots as proxies_
    std::vector<uint32_t> free_;
    std::vector<std::vector<uint32_t>> buckets_;
    std::vector<uint32_t> large_;
    std::vector<uint64_t> pairs_;  // touching pairs after the last step, sorted: (querying trigger, other)
    std::vector<uint64_t> found_;  // this step's pairs, swapped with pairs_
    std::vector<Enter> enters_;
    std::vector<Enter> delivering_;
    mutable uint32_t mark_ = 0;
    World* adopted_ = nullptr;
    size_t lastEnters_ = 0;
    size_t lastRebucketed_ = 0;
    size_t liveCount_ = 0;
};

}  // namespace lh
