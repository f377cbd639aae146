// The navigation service's frame (Late phase): each agent steers along its straight path, keeps off its
// neighbours through a uniform grid, is held out of obstacles by the walk grid, and writes its object's
// transform. The mesh is touched only through the service's own place and plan, for waiting agents.
#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LH_NAV_SSE 1
#else
#define LH_NAV_SSE 0
#endif

#include "platform/navigation/nav_components.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"

namespace lh {

namespace {

constexpr uint32_t kImmovable = 0x80000000u;
constexpr float kArriveEpsilon = 1e-3f;
constexpr float kMinCornerReach = 0.05f;
constexpr float kMinPushSpeed = 1.0f;    // arrived agents still make room at this pace
constexpr float kCrowdedArrival = 4.0f;  // radii from its end within which a blocked agent settles
constexpr float kMaxSeparationCells = 65536.0f;
constexpr float kCellPerReach = 1.0f;
constexpr float kTurnEpsilonCos = 0.9999985f;  // cos of 0.1 degree
constexpr uint8_t kTurned = 16;                // transient: facing changed this step

// Rotation about +y that turns +z onto `f` (a unit xz direction), without trigonometry.
glm::quat yawTo(glm::vec2 f) {
    const float w = std::sqrt(std::max(0.0f, (1.0f + f.y) * 0.5f));
    const float y = std::copysign(std::sqrt(std::max(0.0f, (1.0f - f.y) * 0.5f)), f.x);
    return glm::quat(w, 0.0f, y, 0.0f);
}

}  // namespace

void Navigation::onPhase(Phase phase, World& world) {
    if (phase == Phase::Late) update(world.time().deltaTime);
}

void Navigation::onObjectDestroyed(GameObject& obj) {
    for (const auto& c : obj.components())
        if (auto* a = dynamic_cast<NavMeshAgent*>(c.get()); a && a->nav_ == this) removeAgent(a->index_);
}

void Navigation::advanceCorner(AgentHot& a, int index) {
    ++a.cornerIdx;
    const PathPoint& p = paths_[size_t(index) * kMaxCorners + a.cornerIdx];
    a.corner = p.p;
    a.restAfter = p.rest;
}

[[gnu::always_inline]] inline void Navigation::steer(AgentHot& a, int index, float dt, glm::vec2& next) {
    next = glm::vec2(a.pos.x, a.pos.z);
    a.flags &= ~kTurned;
    if ((a.flags & (kUnplaced | kStopped)) || !(a.flags & kHasPath)) {
        a.vel = glm::vec2(0.0f);
        return;
    }
    const float step = a.speed * dt;
    const float reach = std::max({step, 0.5f * a.radius, kMinCornerReach});
    glm::vec2 to(a.corner.x - a.pos.x, a.corner.z - a.pos.z);
    float d = glm::length(to);
    while (a.cornerIdx + 1 < a.cornerCount && d <= reach) {
        advanceCorner(a, index);
        to = glm::vec2(a.corner.x - a.pos.x, a.corner.z - a.pos.z);
        d = glm::length(to);
    }
    const bool last = a.cornerIdx + 1 >= a.cornerCount;
    float left = d;
    if (last) {
        if ((a.flags & kTruncated) && d <= reach) {
            // The stored corners end short of the destination: plan the rest from here.
            if (!plan(index, cold_[index].destination)) resetPath(index);
            return;
        }
        left = d - a.stopDist;
        if (left <= kArriveEpsilon) {
            a.flags &= ~kHasPath;
            a.vel = glm::vec2(0.0f);
            return;
        }
    }
    const glm::vec2 dir = to / d;
    const glm::vec2 desired = dir * a.speed;
    if (a.accel > 0.0f) {
        glm::vec2 dv = desired - a.vel;
        const float maxDv = a.accel * dt;
        const float dvl = glm::length(dv);
        if (dvl > maxDv) dv *= maxDv / dvl;
        a.vel += dv;
    } else {
        a.vel = desired;
    }
    // A lower speed (a slow spell) bites at once; only speeding up follows the acceleration.
    const float v2 = glm::dot(a.vel, a.vel);
    if (v2 > a.speed * a.speed) a.vel *= a.speed / std::sqrt(v2);

    glm::vec2 move = a.vel * dt;
    float ml = glm::length(move);
    if (last && ml >= left) {
        move = dir * left;
        ml = left;
        a.flags &= ~kHasPath;
        a.vel = glm::vec2(0.0f);
    }
    if (d > 0.0f) a.pos.y += (a.corner.y - a.pos.y) * std::min(1.0f, ml / d);
    next += move;

    if (a.turnRate > 0.0f && ml > 1e-6f) {
        const glm::vec2 t = move / ml;
        const glm::vec2 f = a.facing;
        const float maxTurn = a.turnRate * dt;
        if (maxTurn != turnAngle_) {  // agents mostly share one turn rate: one cos and sin a frame
            turnAngle_ = maxTurn;
            turnCos_ = std::cos(maxTurn);
            turnSin_ = std::sin(maxTurn);
        }
        const float dot = glm::dot(f, t);
        // Turns below a tenth of a degree (an agent nudged by its neighbours) are not worth a rotation write;
        // they add up against the facing last written, so a slow drift still turns the object.
        if (dot < kTurnEpsilonCos) {
            if (maxTurn >= 3.14159265f || dot >= turnCos_) {
                a.facing = t;
            } else {
                const float s = (f.x * t.y - f.y * t.x) >= 0.0f ? turnSin_ : -turnSin_;
                const glm::vec2 r(f.x * turnCos_ - f.y * s, f.x * s + f.y * turnCos_);
                a.facing = r / glm::length(r);
            }
            a.flags |= kTurned;
        }
    }
}

void Navigation::buildGrid(float reach) {
    const size_t n = hot_.size();
    gridReach_ = reach;
    float cell = reach * kCellPerReach;
    // A dense grid over the walkable bounds: a row of cells is one contiguous range of entries.
    const float spanX = std::max(walk_.extentX(), cell), spanZ = std::max(walk_.extentZ(), cell);
    if (spanX * spanZ > kMaxSeparationCells * cell * cell)
        cell = std::sqrt(spanX * spanZ / kMaxSeparationCells) * 1.01f;
    gridCell_ = cell;
    gridInv_ = 1.0f / cell;
    gridMinX_ = walk_.minX();
    gridMinZ_ = walk_.minZ();
    gridW_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(spanX * gridInv_)));
    gridH_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(spanZ * gridInv_)));
    const uint32_t cells = gridW_ * gridH_;
    gridLow_[0] = gridLow_[1] = gridMinX_;
    gridLow_[2] = gridLow_[3] = gridMinZ_;
    gridTop_[0] = gridTop_[1] = static_cast<float>(gridW_ - 1);
    gridTop_[2] = gridTop_[3] = static_cast<float>(gridH_ - 1);
    // Whole groups of four, so the running sum below may go four at a time; the ones past the last cell
    // count no agents and end up holding the total, as cellStart_[cells] must.
    cellStart_.resize((cells + 4) & ~3u);
    std::fill(cellStart_.begin(), cellStart_.end(), 0u);
    cellKey_.resize(n);
    gridX_.resize(n + kGridPad);
    gridZ_.resize(n + kGridPad);
    gridR_.resize(n + kGridPad);
    gridIndex_.resize(n + kGridPad);

#if LH_NAV_SSE
    const __m128 low = _mm_setr_ps(gridMinX_, gridMinZ_, 0.0f, 0.0f);
    const __m128 top = _mm_setr_ps(gridTop_[0], gridTop_[2], 0.0f, 0.0f);
    const __m128 inv = _mm_set1_ps(gridInv_);
#endif
    for (size_t i = 0; i < n; ++i) {
        if (hot_[i].flags & kUnplaced) {
            cellKey_[i] = UINT32_MAX;
            continue;
        }
        const glm::vec2 p = next_[i];
#if LH_NAV_SSE
        // cellColumn and cellRow together, clamped as in separation.
        const __m128i c = _mm_cvttps_epi32(_mm_min_ps(
            _mm_max_ps(_mm_mul_ps(_mm_sub_ps(_mm_setr_ps(p.x, p.y, 0.0f, 0.0f), low), inv), _mm_setzero_ps()),
            top));
        const uint32_t key = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(c, 1))) * gridW_ +
                             static_cast<uint32_t>(_mm_cvtsi128_si32(c));
#else
        const uint32_t key = cellRow(p.y) * gridW_ + cellColumn(p.x);
#endif
        cellKey_[i] = key;
        ++cellStart_[key];
    }
    uint32_t* counts = cellStart_.data();
    const size_t total = cellStart_.size();
#if LH_NAV_SSE
    __m128i carry = _mm_setzero_si128();
    for (size_t k = 0; k < total; k += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + k));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi32(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + k), v);
        carry = _mm_shuffle_epi32(v, 0xff);
    }
#else
    uint32_t running = 0;
    for (size_t k = 0; k < total; ++k) {
        running += counts[k];
        counts[k] = running;
    }
#endif
    for (size_t i = n; i-- > 0;) {
        const uint32_t key = cellKey_[i];
        if (key == UINT32_MAX) continue;
        const AgentHot& a = hot_[i];
        const uint32_t tag = (a.flags & kStopped) ? kImmovable : 0u;
        const uint32_t at = --cellStart_[key];
        gridX_[at] = next_[i].x;
        gridZ_[at] = next_[i].y;
        gridR_[at] = a.radius;
        gridIndex_[at] = static_cast<uint32_t>(i) | tag;
    }
}

[[gnu::always_inline]] inline glm::vec2 Navigation::separation(int index, glm::vec2 p, float dt) const {
    const AgentHot& a = hot_[index];
    // Every neighbour lies within the pair reach of p: the cells that square touches hold them all.
    // Clamping to the border keeps that true for agents just outside the bounds.
    const float reach = gridReach_;
#if LH_NAV_SSE
    // The four cellColumn and cellRow clamps at once: max with 0 also sends a NaN to 0, and the top clamp
    // before the cut gives the same cell as after it, the top being a whole number.
    alignas(16) int32_t range[4];
    const __m128 ends =
        _mm_add_ps(_mm_setr_ps(p.x, p.x, p.y, p.y), _mm_setr_ps(-reach, reach, -reach, reach));
    const __m128 f = _mm_mul_ps(_mm_sub_ps(ends, _mm_load_ps(gridLow_)), _mm_set1_ps(gridInv_));
    _mm_store_si128(reinterpret_cast<__m128i*>(range),
                    _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_load_ps(gridTop_))));
    const uint32_t x0 = static_cast<uint32_t>(range[0]), x1 = static_cast<uint32_t>(range[1]);
    const uint32_t z0 = static_cast<uint32_t>(range[2]), z1 = static_cast<uint32_t>(range[3]);
#else
    const uint32_t x0 = cellColumn(p.x - reach), x1 = cellColumn(p.x + reach);
    const uint32_t z0 = cellRow(p.y - reach), z1 = cellRow(p.y + reach);
#endif
    const float* gx = gridX_.data();
    const float* gz = gridZ_.data();
    const float* gr = gridR_.data();
    const uint32_t* gi = gridIndex_.data();
    const uint32_t self = static_cast<uint32_t>(index);
    glm::vec2 push(0.0f);
    int found = 0;
    // The push of entry e, known to overlap; false for the agent's own entry. The first kMaxNeighbours
    // overlaps in visit order (rows, then entries in cell order) count, so the sums and the cap are the same
    // however the overlap tests are grouped.
    auto take = [&](uint32_t e) {
        const uint32_t other = gi[e] & ~kImmovable;
        if (other == self) return false;
        const float dx = p.x - gx[e], dz = p.y - gz[e];
        const float rr = a.radius + gr[e];
        const float d2 = dx * dx + dz * dz;
        const float share = (gi[e] & kImmovable) ? 1.0f : 0.5f;
        if (d2 > 1e-12f) {
            const float d = std::sqrt(d2);
            push += glm::vec2(dx, dz) * ((rr - d) / d * share);
        } else {
            push.x += (self < other ? -rr : rr) * share;  // same spot: part along x
        }
        return true;
    };
#if LH_NAV_SSE
    const __m128 px = _mm_set1_ps(p.x), pz = _mm_set1_ps(p.y), ar = _mm_set1_ps(a.radius);
    const __m128 half = _mm_set1_ps(0.5f), whole = _mm_set1_ps(1.0f), apartBelow = _mm_set1_ps(1e-12f);
    alignas(16) float pushX[4], pushZ[4];
#endif
    for (uint32_t z = z0; z <= z1; ++z) {
        const uint32_t end = cellStart_[z * gridW_ + x1 + 1];
#if LH_NAV_SSE
        // Four neighbours at once, each lane with the same float operations as one at a time, so the same
        // overlaps (a NaN distance counts as one either way) and the same pushes; the pushes are then summed
        // one lane at a time in visit order. Lanes past the row's end are masked off.
        for (uint32_t e = cellStart_[z * gridW_ + x0]; e < end; e += 4) {
            const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(gx + e));
            const __m128 dz = _mm_sub_ps(pz, _mm_loadu_ps(gz + e));
            const __m128 rr = _mm_add_ps(ar, _mm_loadu_ps(gr + e));
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
            unsigned hits = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpnge_ps(d2, _mm_mul_ps(rr, rr))));
            if (end - e < 4) hits &= (1u << (end - e)) - 1u;
            if (!hits) continue;
            const __m128 d = _mm_sqrt_ps(d2);
            const __m128 held = _mm_castsi128_ps(
                _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gi + e)), 31));
            const __m128 share = _mm_or_ps(_mm_and_ps(held, whole), _mm_andnot_ps(held, half));
            const __m128 scale = _mm_mul_ps(_mm_div_ps(_mm_sub_ps(rr, d), d), share);
            _mm_store_ps(pushX, _mm_mul_ps(dx, scale));
            _mm_store_ps(pushZ, _mm_mul_ps(dz, scale));
            const unsigned apart = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(d2, apartBelow)));
            while (hits) {
                const unsigned lane = static_cast<unsigned>(std::countr_zero(hits));
                hits &= hits - 1;
                const uint32_t other = gi[e + lane] & ~kImmovable;
                if (other == self) continue;
                if (apart & (1u << lane)) {
                    push.x += pushX[lane];
                    push.y += pushZ[lane];
                } else if (!take(e + lane)) {
                    continue;
                }
                if (++found == kMaxNeighbours) goto capped;
            }
        }
#else
        for (uint32_t e = cellStart_[z * gridW_ + x0]; e < end; ++e) {
            const float dx = p.x - gx[e], dz = p.y - gz[e];
            const float rr = a.radius + gr[e];
            if (dx * dx + dz * dz >= rr * rr) continue;
            if (take(e) && ++found == kMaxNeighbours) goto capped;
        }
#endif
    }
capped:
    const float limit = std::max(a.speed, kMinPushSpeed) * dt;
    const float l2 = glm::dot(push, push);
    if (l2 > limit * limit) push *= limit / std::sqrt(l2);
    return push;
}

glm::vec2 Navigation::constrainLong(glm::vec2 from, glm::vec2 to) const {
    if (!walk_.walkable(from.x, from.y)) return to;  // already off the walkable cells: let it come back
    auto clear = [this, from](glm::vec2 target) {
        // A long move (big step or push) is sampled so it cannot hop over a thin wall.
        const glm::vec2 d = target - from;
        const float l = std::max(std::abs(d.x), std::abs(d.y));
        const int steps = std::min(64, 1 + static_cast<int>(l / walk_.cell()));
        for (int s = 1; s <= steps; ++s) {
            const glm::vec2 q = from + d * (static_cast<float>(s) / steps);
            if (!walk_.walkable(q.x, q.y)) return false;
        }
        return true;
    };
    if (clear(to)) return to;
    if (clear({to.x, from.y})) return {to.x, from.y};  // slide along a wall
    if (clear({from.x, to.y})) return {from.x, to.y};
    return from;
}

// Near its end, an agent that others keep from advancing counts as arrived: the spot is taken, and
// pressing on would only keep the group jostling.
void Navigation::settleIfCrowded(AgentHot& a, glm::vec2 from, glm::vec2 intended, glm::vec2 reached) {
    if (a.flags & kTruncated) return;
    const glm::vec2 end(a.corner.x, a.corner.z);
    const float before = glm::distance(from, end);
    if (before - a.stopDist >= kCrowdedArrival * a.radius) return;
    const float want = glm::distance(from, intended);
    if (want > 0.0f && before - glm::distance(reached, end) < 0.25f * want) {
        a.flags &= ~kHasPath;
        a.vel = glm::vec2(0.0f);
    }
}

void Navigation::writeTransform(int index) {
    const AgentHot& a = hot_[index];
    Transform& t = *cold_[index].transform;
    t.setPosition(a.pos);
    const bool turned = a.flags & kTurned;
    glm::quat turn;
    if (turned) {
        turn = yawTo(a.facing);
        t.setRotation(turn);
    }
    AgentCold& c = cold_[index];
    if (!c.volume) return;
    if (c.physics && c.physics->carry(c.slot, *c.volume, turned)) return;
    // First tell, or the volume was registered again since: look its slot up.
    c.physics = c.volume->physicsService();
    c.slot = c.volume->physicsSlot();
    if (c.physics) c.physics->carry(c.slot, *c.volume, turned);
}

void Navigation::update(float dt) {
    if (hot_.empty()) return;
    if (dirty_ || pendingPlacement_) {
        ensureBuilt();
        placePending();
    }
    if (!(dt > 0.0f)) return;
    const size_t n = hot_.size();
    next_.resize(n);
    float maxRadius = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        steer(hot_[i], static_cast<int>(i), dt, next_[i]);
        maxRadius = std::max(maxRadius, hot_[i].radius);
    }
    const bool separate = maxRadius > 0.0f && n > 1;
    if (separate) buildGrid(2.0f * maxRadius);
    for (size_t i = 0; i < n; ++i) {
        AgentHot& a = hot_[i];
        if (a.flags & (kStopped | kUnplaced)) continue;
        glm::vec2 p = next_[i];
        if (separate) p += separation(static_cast<int>(i), p, dt);
        const glm::vec2 from(a.pos.x, a.pos.z);
        const glm::vec2 q = (p == from) ? from : constrain(from, p);
        if ((a.flags & kHasPath) && a.cornerIdx + 1 >= a.cornerCount) settleIfCrowded(a, from, next_[i], q);
        if (q == from && !(a.flags & kTurned)) continue;
        a.pos.x = q.x;
        a.pos.z = q.y;
        writeTransform(static_cast<int>(i));
    }
}

}  // namespace lh
