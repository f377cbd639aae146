#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LH_PHYSICS_SSE 1
#else
#define LH_PHYSICS_SSE 0
#endif

namespace lh {

namespace {

// Stands for "no hit yet" in cast(). Being the largest index, it also loses the tie test there, so
// a first hit exactly at the range limit is accepted.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// Cell coordinates stay well inside int32 so ranges and their products never overflow.
constexpr double kCellLimit = 1 << 30;
// Beyond this a float position has lost its meaning for a grid walk; such casts test every volume.
constexpr float kFarCoordinate = 1e7f;
constexpr size_t kBucketReserve = 8;

// The querying slot sits in the high half, so sorting the plain integers orders pairs by querying
// slot and then by the other: (2, 5) comes before (3, 0). findPairs() depends on that order.
uint64_t pairKey(uint32_t querying, uint32_t other) {
    return (uint64_t{querying} << 32) | other;
}
uint32_t keyFirst(uint64_t k) {
    return static_cast<uint32_t>(k >> 32);
}
uint32_t keySecond(uint64_t k) {
    return static_cast<uint32_t>(k);
}

// x - x is 0 for every finite x and NaN for infinities and NaN, so one compare tests all three.
bool finite(const glm::vec3& v) {
    return (v.x - v.x) + (v.y - v.y) + (v.z - v.z) == 0.0f;
}

bool same(const glm::quat& a, const glm::quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The comparisons are inclusive, so boxes that merely share a face touch. A NaN bound makes a
// comparison false, hence no touch.
bool boundsTouch(const WorldShape& a, const WorldShape& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// A point inside the box clamps to itself, so its distance is 0.
float distanceSqToBox(const glm::vec3& p, const WorldShape& box) {
    glm::vec3 q = glm::clamp(p, box.min, box.max);
    glm::vec3 d = p - q;
    return glm::dot(d, d);
}

// Bounds reject first; for two boxes that is already the whole test. Distances stay squared to
// avoid a root: spheres of radius 1 and 2 whose centers are 3 apart touch, as 9 <= 9.
bool shapesTouch(const WorldShape& a, const WorldShape& b) {
    if (!boundsTouch(a, b)) return false;
    if (a.sphere && b.sphere) {
        glm::vec3 d = a.center - b.center;
        float r = a.radius + b.radius;
        return glm::dot(d, d) <= r * r;
    }
    if (a.sphere) return distanceSqToBox(a.center, b) <= a.radius * a.radius;
    if (b.sphere) return distanceSqToBox(b.center, a) <= b.radius * b.radius;
    return true;
}

// Gives a power of two from 16 to 2^20, because bucketOf() masks instead of dividing: 100 becomes
// 128, and zero or a negative count becomes 16.
uint32_t roundUpPow2(int n) {
    uint32_t v = 16;
    uint32_t want = static_cast<uint32_t>(std::clamp(n, 16, 1 << 20));
    while (v < want) v <<= 1;
    return v;
}

}  // namespace

Physics::Physics(PhysicsSettings settings) : settings_(settings) {
    // Written as a negated comparison so that NaN also falls back to the default, along with zero,
    // negative and infinite sizes.
    if (!(settings_.cellSize > 0.0f) || !std::isfinite(settings_.cellSize)) settings_.cellSize = 4.0f;
    settings_.maxCellsPerVolume = std::max(1, settings_.maxCellsPerVolume);
    uint32_t buckets = roundUpPow2(settings_.bucketCount);
    settings_.bucketCount = static_cast<int>(buckets);
    buckets_.resize(buckets);
    // Room for a few entries each up front: a crowd walking into fresh cells then rarely allocates.
    for (auto& b : buckets_) b.reserve(kBucketReserve);
    bucketMask_ = buckets - 1;
    invCell_ = 1.0f / settings_.cellSize;
}

Physics::~Physics() {
    // Volumes still registered must not keep a link to a service that no longer exists.
    for (Proxy& p : proxies_)
        if (p.volume) p.volume->link_.physics = nullptr;
}

// ---------------------------------------------------------------- the service in a world

void Physics::attach(World& world) {
    world.addSystem(this);
    world.setService<Physics>(this);
    adopt(world);
}

void Physics::detach(World& world) {
    world.removeSystem(this);
    // Another instance may have taken over as the service since; that one is left in place.
    if (world.service<Physics>() == this) world.setService<Physics>(nullptr);
    // removeVolume() resets slots in place and never shrinks proxies_, so the loop stays valid
    // while it removes.
    for (Proxy& p : proxies_)
        if (p.volume) removeVolume(*p.volume);
    adopted_ = nullptr;
}

// Volumes switched on before this service was installed never told it; take them in now.
void Physics::adopt(World& world) {
    // Adopting again is harmless for volumes already held, since addVolume() returns at once for
    // them.
    adopted_ = &world;
    for (GameObject* o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* v = dynamic_cast<Volume*>(c.get()); v && v->enabled()) addVolume(*v);
    }
}

void Physics::onPhase(Phase phase, World& world) {
    if (phase != Phase::Physics) return;
    // Covers a service that was added as a system without attach(), or that is now stepped by a
    // different world.
    if (adopted_ != &world) adopt(world);
    step(world);
}

// Frees the slots here so that none keeps a pointer to a component that is going away.
void Physics::onObjectDestroyed(GameObject& obj) {
    for (const auto& c : obj.components())
        if (auto* v = dynamic_cast<Volume*>(c.get()); v && v->link_.physics == this) removeVolume(*v);
}

void Physics::addVolume(Volume& v) {
    if (v.link_.physics == this) return;
    if (v.link_.physics) v.link_.physics->removeVolume(v);
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
        carried_.emplace_back();
    }
    Proxy& p = proxies_[index];
    p = Proxy{};
    p.volume = &v;
    carried_[index] = Carried{};
    carried_[index].volume = &v;
    p.object = v.gameObject().id();
    v.link_.physics = this;
    v.link_.proxy = index;
    ++liveCount_;
    refresh(index, true);
}

void Physics::removeVolume(Volume& v) {
    if (v.link_.physics != this) return;
    uint32_t index = v.link_.proxy;
    unplace(index);
    // Forgetting the pairs now is what makes a volume switched back on report every body inside it,
    // and keeps a recycled slot from inheriting a stranger's contacts.
    pairs_.erase(
        std::remove_if(pairs_.begin(), pairs_.end(),
                       [index](uint64_t k) { return keyFirst(k) == index || keySecond(k) == index; }),
        pairs_.end());
    proxies_[index] = Proxy{};
    carried_[index] = Carried{};
    free_.push_back(index);
    v.link_.physics = nullptr;
    --liveCount_;
    pairsStale_ = true;
}

// ---------------------------------------------------------------- the grid

// floor(x / cell) in double, clamped; the floor taken from the cut toward zero (the limits are whole, so
// clamping first gives the same cell).
int32_t Physics::cellOf(float x) const {
    double c = static_cast<double>(x) * invCell_;
    c = c > -kCellLimit ? (c < kCellLimit ? c : kCellLimit) : -kCellLimit;
    const int32_t cut = static_cast<int32_t>(c);
    return cut - (c < static_cast<double>(cut));
}

// cellOf of the bounds' four edges, two at a time in double as cellOf does.
void Physics::cellsOf(const glm::vec3& min, const glm::vec3& max, int32_t& cx0, int32_t& cz0, int32_t& cx1,
                      int32_t& cz1) const {
#if LH_PHYSICS_SSE
    const __m128d inv = _mm_set1_pd(static_cast<double>(invCell_));
    const __m128d lo = _mm_set1_pd(-kCellLimit), hi = _mm_set1_pd(kCellLimit);
    auto two = [&](float a, float b, int32_t& ca, int32_t& cb) {
        __m128d c = _mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(a, b, 0.0f, 0.0f)), inv);
        c = _mm_min_pd(_mm_max_pd(c, lo), hi);  // a NaN goes to the low limit, as in cellOf
        const __m128i cut = _mm_cvttpd_epi32(c);
        const __m128i below = _mm_castpd_si128(_mm_cmplt_pd(c, _mm_cvtepi32_pd(cut)));
        const __m128i cells = _mm_add_epi32(cut, _mm_shuffle_epi32(below, _MM_SHUFFLE(3, 3, 2, 0)));
        ca = _mm_cvtsi128_si32(cells);
        cb = _mm_cvtsi128_si32(_mm_shuffle_epi32(cells, 1));
    };
    two(min.x, min.z, cx0, cz0);
    two(max.x, max.z, cx1, cz1);
#else
    cx0 = cellOf(min.x), cz0 = cellOf(min.z), cx1 = cellOf(max.x), cz1 = cellOf(max.z);
#endif
}

// Unsigned arithmetic lets negative cells wrap without overflow, and the shift folds high bits
// into the low ones the mask keeps. Different cells may share a bucket, so whoever reads one must
// still test the shapes.
uint32_t Physics::bucketOf(int32_t cx, int32_t cz) const {
    uint32_t h = static_cast<uint32_t>(cx) * 0x9E3779B1u ^ static_cast<uint32_t>(cz) * 0x85EBCA77u;
    h ^= h >> 15;
    return h & bucketMask_;
}

// Returns nothing; counts a move to other cells in lastRebucketed_.
void Physics::refresh(uint32_t index, bool force) {
    Proxy& p = proxies_[index];
    Volume& v = *p.volume;
    GameObject& obj = v.gameObject();
    const uint32_t layerBit = v.layerBit();
    if (p.trigger != v.isTrigger || p.layerBit != layerBit) pairsStale_ = true;
    p.trigger = v.isTrigger;
    p.layerBit = layerBit;
    if (p.carried && !force) {
        if (refreshCarried(index, p, v)) return;
        // Its shape followed the mover without the transform's stamps: only a whole new look is sure.
        force = true;
    }
    carried_[index].told = carried_[index].toldTurn = false;
    const glm::vec3 extent = v.extentFields();
    // A NaN field never compares equal, so such a volume is recomputed every frame, as it always was.
    const Transform& t = obj.transform();
    const bool moved = t.changedSince(p.stamp);
    const bool sameFields = v.center == p.center && extent == p.extent;
    if (!force && !moved && sameFields) return;
    pairsStale_ = true;
    const uint64_t was = p.stamp;
    p.stamp = Transform::ChangeStamp();
    if (!force && sameFields && !t.turnedSince(was)) {
        // Only the origin moved (a walk): the center's offset and the extent are those made last time, and
        // with no new parent anywhere above, so is the root.
        WorldShape& s = p.shape;
        s.center = t.worldOrigin() + p.offset;
        s.min = s.center - s.halfExtent;
        s.max = s.center + s.halfExtent;
        s.valid = finite(s.min) && finite(s.max);
    } else {
        p.center = v.center;
        p.extent = extent;
        const Transform::WorldFrame frame = t.worldFrame();
        p.offset = frame.linear * v.center;
        p.shape = v.shapeIn(frame);
        GameObject* top = &obj;
        while (GameObject* up = top->parent()) top = up;
        p.root = top->id();
        p.box = dynamic_cast<const BoxVolume*>(&v) != nullptr;
    }
    // Kept as carried only with finite fields and scale, where the direct bounds below are the full ones.
    p.carried =
        carried_[index].mover && obj.isRoot() && finite(p.center) && finite(p.extent) && finite(t.localScale);
    if (p.carried) {
        Carried& c = carried_[index];
        c.position = t.localPosition;
        c.rotation = t.localRotation;
        c.scale = t.localScale;
    }
    recell(index);
}

namespace {

// A root box turned by (w, 0, y, 0) about the vertical: the center's offset and the bounds' half size, with
// the products and sums that the rotation matrix, the world frame and BoxVolume::shapeIn make, less their
// terms of zero. The bounds are the same bit for bit; the offset may differ only in the sign of a zero.
void yawBox(const glm::quat& q, const glm::vec3& scale, const glm::vec3& center, const glm::vec3& size,
            glm::vec3& offset, glm::vec3& extent) {
    const float qyy = q.y * q.y, qwy = q.w * q.y;
    const float c = 1.0f - 2.0f * qyy, s = 2.0f * qwy;
    const float l00 = c * scale.x, l02 = -s * scale.x;  // the linear part's first column
    const float l20 = s * scale.z, l22 = c * scale.z;   // and its third; the second is (0, scale.y, 0)
    offset = glm::vec3(l00 * center.x + l20 * center.z, scale.y * center.y, l02 * center.x + l22 * center.z);
    const glm::vec3 half = glm::abs(size) * 0.5f;
    extent = glm::vec3(std::abs(l00) * half.x + std::abs(l20) * half.z, std::abs(scale.y) * half.y,
                       std::abs(l02) * half.x + std::abs(l22) * half.z);
}

}  // namespace

bool Physics::refreshCarried(uint32_t index, Proxy& p, const Volume& v) {
    const GameObject& obj = v.gameObject();
    if (!obj.isRoot()) return false;
    const Transform& t = obj.transform();
    Carried& c = carried_[index];
    const glm::vec3 extent = p.box ? static_cast<const BoxVolume&>(v).size : v.extentFields();
    if (!(v.center == p.center && extent == p.extent && t.localScale == c.scale)) return false;
    const bool samePlace = t.localPosition == c.position, sameTurn = same(t.localRotation, c.rotation);
    if (samePlace && sameTurn) {
        c.told = c.toldTurn = false;
        return true;
    }
    // Moved: after a tell the shape is made here from the local values; a move nobody told, the full refresh.
    if (!c.told) return false;
    if (!sameTurn) {
        const glm::quat& q = t.localRotation;
        const bool yaw = c.toldTurn && q.x == 0.0f && q.z == 0.0f && std::isfinite(q.w) && std::isfinite(q.y);
        if (!yaw || !p.box) return false;
        yawBox(q, c.scale, p.center, p.extent, p.offset, p.shape.halfExtent);
        c.rotation = q;
    }
    WorldShape& s = p.shape;
    s.center = t.localPosition + p.offset;
    s.min = s.center - s.halfExtent;
    s.max = s.center + s.halfExtent;
    s.valid = finite(s.min) && finite(s.max);
    c.position = t.localPosition;
    c.told = c.toldTurn = false;
    pairsStale_ = true;
    recell(index);
    return true;
}

bool Physics::carry(uint32_t proxy, const Volume& v, bool turned) {
    if (proxy >= carried_.size() || carried_[proxy].volume != &v) return false;
    Carried& c = carried_[proxy];
    c.mover = true;
    c.told = true;
    c.toldTurn = c.toldTurn || turned;
    return true;
}

void Physics::recell(uint32_t index) {
    Proxy& p = proxies_[index];
    if (!p.shape.valid) {
        unplace(index);
        return;
    }
    int32_t cx0, cz0, cx1, cz1;
    cellsOf(p.shape.min, p.shape.max, cx0, cz0, cx1, cz1);
    if (p.inGrid && !p.large && cx0 == p.cx0 && cz0 == p.cz0 && cx1 == p.cx1 && cz1 == p.cz1) return;
    int64_t cells = (int64_t{cx1} - cx0 + 1) * (int64_t{cz1} - cz0 + 1);
    bool large = cells > settings_.maxCellsPerVolume;
    if (p.inGrid && large && p.large) return;
    unplace(index);
    p.cx0 = cx0, p.cz0 = cz0, p.cx1 = cx1, p.cz1 = cz1;
    p.large = large;
    place(index);
    ++lastRebucketed_;
}

// Adds one entry per covered cell: x cells 0 to 1 and z cells 2 to 3 make four entries. The slot
// must not be in the grid already, or its entries would double.
void Physics::place(uint32_t index) {
    Proxy& p = proxies_[index];
    if (p.large) {
        large_.push_back(index);
    } else {
        for (int32_t cz = p.cz0; cz <= p.cz1; ++cz)
            for (int32_t cx = p.cx0; cx <= p.cx1; ++cx) buckets_[bucketOf(cx, cz)].push_back(index);
    }
    p.inGrid = true;
}

// Mirrors place() using the same stored range and large flag, so neither may change while the slot
// is placed. Does nothing for a slot that is not in the grid.
void Physics::unplace(uint32_t index) {
    Proxy& p = proxies_[index];
    if (!p.inGrid) return;
    if (p.large) {
        large_.erase(std::find(large_.begin(), large_.end(), index));
    } else {
        // One entry per cell; two cells of one volume may share a bucket, so remove exactly one each time.
        for (int32_t cz = p.cz0; cz <= p.cz1; ++cz)
            for (int32_t cx = p.cx0; cx <= p.cx1; ++cx) {
                auto& b = buckets_[bucketOf(cx, cz)];
                auto it = std::find(b.begin(), b.end(), index);
                // Filling the gap with the last entry reorders the bucket. That is fine because
                // pairs and overlap results are sorted afterwards and ray ties are settled by
                // index.
                if (it != b.end()) {
                    *it = b.back();
                    b.pop_back();
                }
            }
    }
    p.inGrid = false;
}

// Starts a new visit number. Const queries write these marks too, so a query started from inside
// another's callback would overwrite them and let the outer one visit a volume twice.
uint32_t Physics::nextMark() const {
    // When the counter wraps to 0, old marks could match reused numbers, so all are cleared.
    // Skipping 0 keeps new slots, whose mark is 0, unseen.
    if (++mark_ == 0) {
        for (const Proxy& p : proxies_) p.mark = 0;
        mark_ = 1;
    }
    return mark_;
}

// Calls fn(index) once for every placed volume whose cells meet the bounds, and for every large one.
template <class Fn>
void Physics::forEachNear(const glm::vec3& min, const glm::vec3& max, Fn fn) const {
    uint32_t m = nextMark();
    auto visit = [&](uint32_t j) {
        const Proxy& q = proxies_[j];
        if (q.mark == m) return;
        q.mark = m;
        if (q.volume && q.inGrid) fn(j);
    };
    int32_t cx0 = cellOf(min.x), cz0 = cellOf(min.z), cx1 = cellOf(max.x), cz1 = cellOf(max.z);
    int64_t cells = (int64_t{cx1} - cx0 + 1) * (int64_t{cz1} - cz0 + 1);
    // When the box covers more cells than there are volumes, scanning the slots is cheaper. The
    // per-volume cell limit is the floor: with 10 volumes and the default 64, a box over 65 cells
    // scans. That scan reaches large volumes as well, hence the early return.
    if (cells > static_cast<int64_t>(std::max<size_t>(liveCount_, settings_.maxCellsPerVolume))) {
        for (uint32_t j = 0; j < proxies_.size(); ++j) visit(j);
        return;
    }
    for (int32_t cz = cz0; cz <= cz1; ++cz)
        for (int32_t cx = cx0; cx <= cx1; ++cx)
            for (uint32_t j : buckets_[bucketOf(cx, cz)]) visit(j);
    for (uint32_t j : large_) visit(j);
}

// ---------------------------------------------------------------- contacts

bool Physics::touching(const Proxy& a, const Proxy& b) const {
    return shapesTouch(a.shape, b.shape);
}

bool Physics::related(const Proxy& a, const Proxy& b) const {
    // Different roots rule out ancestry without any walk. A shared root alone is not enough: two
    // siblings under one parent are not related and may touch.
    if (a.root != b.root) return false;
    const GameObject& oa = a.volume->gameObject();
    const GameObject& ob = b.volume->gameObject();
    for (const GameObject* o = oa.parent(); o; o = o->parent())
        if (o == &ob) return true;
    for (const GameObject* o = ob.parent(); o; o = o->parent())
        if (o == &oa) return true;
    return false;
}

void Physics::findPairs() {
    found_.clear();
    const uint32_t count = static_cast<uint32_t>(proxies_.size());
    for (uint32_t i = 0; i < count; ++i) {
        const Proxy& p = proxies_[i];
        // Only triggers search, so two solid volumes never form a pair.
        if (!p.volume || !p.trigger || !p.inGrid) continue;
        const size_t start = found_.size();
        auto visit = [&](uint32_t j) {
            if (j == i) return;
            const Proxy& q = proxies_[j];
            // Two triggers find each other; the lower slot keeps the pair so it is counted once.
            if (q.trigger && j < i) return;
            // Most candidates of the cells around miss by their bounds alone: test those here.
            if (q.object == p.object || !boundsTouch(p.shape, q.shape) || !touching(p, q) || related(p, q))
                return;
            found_.push_back(pairKey(i, j));
        };
        // Covers too many cells to walk, so it is tested against every placed slot.
        if (p.large) {
            uint32_t m = nextMark();
            for (uint32_t j = 0; j < count; ++j) {
                const Proxy& q = proxies_[j];
                q.mark = m;
                if (q.volume && q.inGrid) visit(j);
            }
        } else {
            forEachNear(p.shape.min, p.shape.max, visit);
        }
        // Sorting just this trigger's block is enough to keep the whole list sorted, because i
        // rises and forms the high half of the key.
        std::sort(found_.begin() + static_cast<std::ptrdiff_t>(start), found_.end());
    }

    // Both lists are sorted: a merge gives the new pairs; pairs only in the old list have ended.
    size_t enters = 0;
    auto a = found_.begin();
    auto b = pairs_.begin();
    // With old keys {10, 30} and new keys {10, 20}, 10 advances both lists, 20 is below 30 and
    // enters, and 30 is never matched, so it has ended and is dropped without a callback.
    while (a != found_.end()) {
        if (b == pairs_.end() || *a < *b) {
            // Slots are turned into object ids now, since callbacks during delivery may free and
            // reuse slots.
            enters_.push_back({proxies_[keyFirst(*a)].object, proxies_[keySecond(*a)].object});
            ++enters;
            ++a;
        } else if (*b < *a) {
            ++b;
        } else {
            ++a;
            ++b;
        }
    }
    // Swapping keeps the storage of both lists for the next step.
    pairs_.swap(found_);
    lastEnters_ = enters;
}

void Physics::deliver(World& world) {
    delivering_.swap(enters_);
    enters_.clear();
    for (const Enter& e : delivering_) {
        for (int side = 0; side < 2; ++side) {
            ObjectId selfId = side == 0 ? e.a : e.b;
            ObjectId otherId = side == 0 ? e.b : e.a;
            GameObject* self = world.get(selfId);
            GameObject* other = world.get(otherId);
            // A contact needs both objects, so losing either one ends the pair for both sides.
            if (!self || !other || self->isDestroyed() || other->isDestroyed()) break;
            // Components added by a callback wait for the next contact.
            const size_t count = self->components().size();
            for (size_t k = 0; k < count; ++k) {
                // A callback may destroy either object, or load a scene: look both up again every time.
                self = world.get(selfId);
                other = world.get(otherId);
                if (!self || !other || self->isDestroyed() || other->isDestroyed()) break;
                // Indexed afresh for each call, as a callback may add components and so move the
                // list's storage.
                Component* c = self->components()[k].get();
                // Checked at the moment of the call, so a component that an earlier callback
                // switched off is skipped.
                if (c->isActiveAndEnabled()) c->OnTriggerEnter(*other);
            }
        }
    }
    delivering_.clear();
}

// Every shape is refreshed before any pair is tested, so contacts compare volumes at the same
// moment. Callbacks run last, when the pair list is complete.
void Physics::step(World& world) {
    lastRebucketed_ = 0;
    Transform::BeginLook();  // refreshing only reads transforms
    for (uint32_t i = 0; i < proxies_.size(); ++i)
        if (proxies_[i].volume) refresh(i);
    Transform::EndLook();
    // Overlaps follow from shapes, layers, trigger flags and the hierarchy alone: when none of them changed,
    // the pairs are last step's and nothing enters.
    if (pairsStale_) {
        findPairs();
        // Cleared before delivery on purpose: a volume switched on or off by a callback sets it
        // again, and the next step then rebuilds the pairs.
        pairsStale_ = false;
    } else {
        lastEnters_ = 0;
    }
    deliver(world);
}

std::optional<WorldShape> Physics::shapeOf(const Volume& v) const {
    if (v.link_.physics != this) return std::nullopt;
    return proxies_[v.link_.proxy].shape;
}

PhysicsStats Physics::stats() const {
    PhysicsStats s;
    s.volumes = liveCount_;
    s.overlaps = pairs_.size();
    s.enters = lastEnters_;
    s.rebucketed = lastRebucketed_;
    s.gridEntries = large_.size();
    // Walks every bucket, so the cost grows with bucketCount even in an empty scene.
    for (const auto& b : buckets_) s.gridEntries += b.size();
    return s;
}

// ---------------------------------------------------------------- queries

bool Physics::rayTest(const Proxy& p, const glm::vec3& o, const glm::vec3& d, float limit, float& t,
                      glm::vec3& normal) const {
    const WorldShape& s = p.shape;
    if (s.sphere) {
        // Solves t*t + 2*b*t + c = 0 for the nearer root, which needs d to be of unit length. From
        // 5 units away, aimed at the center of a sphere of radius 1: b = -5, c = 24, disc = 1, so
        // the hit is at 4.
        glm::vec3 oc = o - s.center;
        float c = glm::dot(oc, oc) - s.radius * s.radius;
        if (c < 0.0f) return false;  // starts inside
        float b = glm::dot(oc, d);
        if (b > 0.0f) return false;  // outside and moving away
        float disc = b * b - c;
        if (disc < 0.0f) return false;
        // On the surface and heading inward, c is 0 and the hit is at 0; the max keeps rounding
        // from making it negative.
        float hit = std::max(0.0f, -b - std::sqrt(disc));
        if (hit > limit) return false;
        t = hit;
        glm::vec3 n = o + d * hit - s.center;
        float len = glm::length(n);
        // A sphere of zero radius is hit at its very center, which gives no direction, so the
        // normal faces back along the ray.
        normal = len > 0.0f ? n / len : -d;
        return true;
    }
    // Clips the ray against each pair of faces: tNear is the latest entry, tFar the earliest exit,
    // and the ray misses once entry passes exit. From the origin along +x, a box spanning x 2 to 3
    // around the axis gives tNear = 2, tFar = 3 and a normal of -x.
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int axis = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them, and dividing by zero would spoil the
        // range. It only has to start between them.
        if (d[i] == 0.0f) {
            if (o[i] < s.min[i] || o[i] > s.max[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (s.min[i] - o[i]) * inv;
        float t2 = (s.max[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            // The face entered last is the one actually hit, so its axis gives the normal.
            axis = i;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // tNear < 0 means the origin lies inside (or the box lies behind it when tFar < 0 too).
    if (tNear < 0.0f || tNear > limit) return false;
    t = tNear;
    normal = glm::vec3(0.0f);
    normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

std::optional<RayHit> Physics::cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    uint32_t layerMask, ObjectId ignore) const {
    // The negated comparison also turns away a NaN distance; an infinite one passes and is capped
    // below.
    if (!finite(origin) || !finite(direction) || !(maxDistance > 0.0f)) return std::nullopt;
    float len = glm::length(direction);
    if (!(len > 0.0f) || !std::isfinite(len)) return std::nullopt;
    // With a unit direction, distances come out in world units whatever length the caller passed.
    const glm::vec3 dir = direction / len;
    // An endless ray walks no further than the grid can mean anything.
    const float reach = std::min(maxDistance, 2.0f * kFarCoordinate);

    // Shrinks with every accepted hit, so later volumes are tested against an ever shorter ray.
    float best = reach;
    uint32_t bestIndex = kNone;
    glm::vec3 bestNormal{0.0f};
    uint32_t m = nextMark();
    auto consider = [&](uint32_t j) {
        const Proxy& q = proxies_[j];
        if (q.mark == m) return;
        q.mark = m;
        if (!q.volume || !q.inGrid || !(q.layerBit & layerMask) || q.object == ignore) return;
        float t;
        glm::vec3 n;
        if (!rayTest(q, origin, dir, best, t, n)) return;
        // At equal distance the lower slot wins, so the answer does not depend on visiting order:
        // slots 4 and 9 both at 3 units give 4 either way.
        if (t == best && j > bestIndex) return;
        if (q.volume->gameObject().isDestroyed()) return;
        best = t;
        bestIndex = j;
        bestNormal = n;
    };

    // Large volumes are in no bucket, and a hit found here already shortens the walk below.
    for (uint32_t j : large_) consider(j);
    // Estimates the columns crossed: direction (0.6, 0, 0.8), reach 20 and cells of 4 give 1.4 *
    // 20 * 0.25 + 2 = 9. If that exceeds the number of volumes, or 64 when there are fewer,
    // testing every slot is cheaper.
    double cellsCrossed = (std::abs(dir.x) + std::abs(dir.z)) * static_cast<double>(reach) * invCell_ + 2.0;
    bool outside = std::abs(origin.x) > kFarCoordinate || std::abs(origin.z) > kFarCoordinate;
    if (outside || cellsCrossed > static_cast<double>(std::max<size_t>(liveCount_, 64))) {
        for (uint32_t j = 0; j < proxies_.size(); ++j) consider(j);
    } else {
        // Walk the columns of cells under the ray in order of distance; once the next column starts
        // beyond the best hit so far, nothing further can be nearer.
        const double cs = settings_.cellSize;
        int32_t cx = cellOf(origin.x), cz = cellOf(origin.z);
        const int stepX = dir.x > 0 ? 1 : (dir.x < 0 ? -1 : 0);
        const int stepZ = dir.z > 0 ? 1 : (dir.z < 0 ? -1 : 0);
        const double inf = std::numeric_limits<double>::infinity();
        // tMax is the distance along the ray to the next cell edge on that axis, tDelta the
        // distance between edges. From x = 1 with dir.x = 0.5 and cells of 4, the first edge is at
        // 6 and others follow every 8. An axis without movement stays infinite and is never
        // stepped; a vertical ray thus ends after one column.
        double tMaxX = inf, tMaxZ = inf, tDeltaX = inf, tDeltaZ = inf;
        if (stepX != 0) {
            double edge = (static_cast<double>(cx) + (stepX > 0 ? 1 : 0)) * cs;
            tMaxX = (edge - origin.x) / dir.x;
            tDeltaX = cs / std::abs(dir.x);
        }
        if (stepZ != 0) {
            double edge = (static_cast<double>(cz) + (stepZ > 0 ? 1 : 0)) * cs;
            tMaxZ = (edge - origin.z) / dir.z;
            tDeltaZ = cs / std::abs(dir.z);
        }
        // A ceiling on the loop with some slack for rounding; normally the distance test ends the
        // walk first.
        const int maxSteps = static_cast<int>(cellsCrossed) + 4;
        for (int n = 0; n < maxSteps; ++n) {
            for (uint32_t j : buckets_[bucketOf(cx, cz)]) consider(j);
            double tNext = std::min(tMaxX, tMaxZ);
            // Strictly greater, so a column starting exactly at the best distance is still
            // searched for a tie in a lower slot.
            if (tNext > best) break;
            if (tMaxX < tMaxZ) {
                cx += stepX;
                tMaxX += tDeltaX;
            } else {
                cz += stepZ;
                tMaxZ += tDeltaZ;
            }
        }
    }
    if (bestIndex == kNone) return std::nullopt;
    const Proxy& hit = proxies_[bestIndex];
    RayHit r;
    r.volume = hit.volume;
    r.object = &hit.volume->gameObject();
    r.distance = best;
    r.point = origin + dir * best;
    r.normal = bestNormal;
    return r;
}

std::optional<RayHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       uint32_t layerMask) const {
    return cast(origin, direction, maxDistance, layerMask, ObjectId{});
}

std::optional<RayHit> Physics::castSegment(const glm::vec3& from, const glm::vec3& to, uint32_t layerMask,
                                           ObjectId ignore) const {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    // Also rejects a NaN length, which fails the comparison.
    if (!(len > 0.0f)) return std::nullopt;
    return cast(from, d / len, len, layerMask, ignore);
}

bool Physics::anyNear(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, ObjectId ignore) const {
    // The answer errs towards true, since callers may skip their exact casts on false.
    if (!finite(min) || !finite(max)) return true;
    WorldShape box;
    box.valid = true;
    box.min = min;
    box.max = max;
    bool near = false;
    // forEachNear() cannot be stopped early, so once a match is found the remaining visits do no
    // tests.
    forEachNear(min, max, [&](uint32_t j) {
        const Proxy& q = proxies_[j];
        if (!near && (q.layerBit & layerMask) && q.object != ignore && boundsTouch(box, q.shape)) near = true;
    });
    return near;
}

void Physics::OverlapSphere(const glm::vec3& center, float radius, std::vector<Volume*>& out,
                            uint32_t layerMask) const {
    out.clear();
    if (!finite(center) || !std::isfinite(radius)) return;
    WorldShape probe;
    probe.sphere = true;
    probe.valid = true;
    probe.center = center;
    // A negative radius counts as its size: -2 searches like 2.
    probe.radius = std::abs(radius);
    probe.min = center - glm::vec3(probe.radius);
    probe.max = center + glm::vec3(probe.radius);
    std::vector<uint32_t> hits;
    forEachNear(probe.min, probe.max, [&](uint32_t j) {
        const Proxy& q = proxies_[j];
        if (!(q.layerBit & layerMask) || !shapesTouch(probe, q.shape)) return;
        if (q.volume->gameObject().isDestroyed()) return;
        hits.push_back(j);
    });
    // Visiting order follows cells and bucket contents, so sorting by slot makes the output
    // repeatable.
    std::sort(hits.begin(), hits.end());
    for (uint32_t j : hits) out.push_back(proxies_[j].volume);
}

}  // namespace lh
