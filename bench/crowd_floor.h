// The crowd frame's floor: only the work each walking enemy needs in a frame, in plain arrays, on the same
// lanes as bench_game (two lanes at x = -3.5 and 3.5, two units either side, from z = 34 down to the base
// at z = -3; radius 0.28, speed 3.5). Per agent: steer toward its corner, one entry in a counting-sorted
// grid, separation from the first six overlapping neighbours, a walk check, the write of its position with
// a change stamp, and one box and cell range for the trigger grid (re-bucketed only when the range moves).
// An agent that arrives starts again at the far end, so the flow is steady. bench_game runs it beside the
// game and reports game / floor: what our crowd frame spends beyond the work itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh::bench {

class CrowdFloor {
public:
    explicit CrowdFloor(size_t count) : n_(count) {
        for (auto* v : {&px_, &pz_, &vx_, &vz_, &faceX_, &faceZ_, &cornerX_, &radius_, &speed_, &nextX_,
                        &nextZ_, &tx_, &tz_})
            v->assign(n_, 0.0f);
        // Padded by four so a four-wide neighbour test could read past the last entry.
        for (auto* v : {&gridX_, &gridZ_, &gridR_}) v->assign(n_ + 4, 0.0f);
        gridAgent_.assign(n_ + 4, 0);
        key_.assign(n_, 0);
        stamp_.assign(n_, 0);
        c0x_.assign(n_, 0), c0z_.assign(n_, 0), c1x_.assign(n_, 0), c1z_.assign(n_, 0);
        cols_ = static_cast<uint32_t>(std::ceil(kSpanX / kCell));
        rows_ = static_cast<uint32_t>(std::ceil(kSpanZ / kCell));
        cellStart_.assign(size_t{cols_} * rows_ + 1, 0);
        fill_.assign(cellStart_.size(), 0);
        walkCols_ = static_cast<uint32_t>(kSpanX / kWalkCell);
        walkRows_ = static_cast<uint32_t>(kSpanZ / kWalkCell);
        walk_.assign(size_t{walkCols_} * walkRows_, 1);
        for (size_t i = 0; i < n_; ++i) spawn(i, random(kNearest, kFarthest));
    }

    size_t size() const { return n_; }
    // Agent-frames whose trigger cells moved, since the start.
    uint64_t rebucketed() const { return rebucketed_; }
    float x(size_t i) const { return px_[i]; }
    float z(size_t i) const { return pz_[i]; }

    void frame(float dt) {
        ++clock_;
        steer(dt);
        buildGrid();
        for (size_t i = 0; i < n_; ++i) settle(i, dt);
    }

private:
    static constexpr float kRadius = 0.28f, kSpeed = 3.5f, kAccel = 8.0f;
    static constexpr float kMinX = -8.0f, kMinZ = -6.0f, kSpanX = 16.0f, kSpanZ = 42.0f;
    static constexpr float kCell =
        2.0f * kRadius;  // the pair reach: neighbours lie in the 3 x 3 cells around
    static constexpr float kWalkCell = 0.25f;
    static constexpr float kBase = -3.0f, kNearest = 4.0f, kFarthest = 34.0f, kArrived = 0.1f;
    static constexpr float kTriggerInvCell = 0.25f;  // the trigger grid's 4-unit cells
    static constexpr int kMaxNeighbours = 6;

    float random(float lo, float hi) {
        seed_ ^= seed_ << 13, seed_ ^= seed_ >> 7, seed_ ^= seed_ << 17;
        return lo + (hi - lo) * static_cast<float>(seed_ >> 40) * (1.0f / 16777216.0f);
    }
    void spawn(size_t i, float z) {
        const float lane = (i % 2) ? 3.5f : -3.5f;
        px_[i] = lane + random(-2.0f, 2.0f);
        pz_[i] = z;
        cornerX_[i] = px_[i];
        vx_[i] = vz_[i] = 0.0f;
        faceX_[i] = 0.0f, faceZ_[i] = -1.0f;
        radius_[i] = kRadius;
        speed_[i] = kSpeed;
    }
    uint32_t column(float x) const {
        return static_cast<uint32_t>(std::clamp((x - kMinX) / kCell, 0.0f, static_cast<float>(cols_ - 1)));
    }
    uint32_t row(float z) const {
        return static_cast<uint32_t>(std::clamp((z - kMinZ) / kCell, 0.0f, static_cast<float>(rows_ - 1)));
    }
    bool walkable(float x, float z) const {
        const float u = (x - kMinX) / kWalkCell, v = (z - kMinZ) / kWalkCell;
        if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(walkCols_) &&
              v < static_cast<float>(walkRows_)))
            return false;
        return walk_[static_cast<uint32_t>(v) * walkCols_ + static_cast<uint32_t>(u)] != 0;
    }
    static int32_t floorOf(float v) {
        const int32_t t = static_cast<int32_t>(v);
        return t - (v < static_cast<float>(t));
    }

    void steer(float dt) {
        const float maxDv = kAccel * dt;
        for (size_t i = 0; i < n_; ++i) {
            const float dx = cornerX_[i] - px_[i], dz = kBase - pz_[i];
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d < kArrived) {
                spawn(i, kFarthest);
                nextX_[i] = px_[i], nextZ_[i] = pz_[i];
                continue;
            }
            const float ux = dx / d, uz = dz / d;
            float dvx = ux * speed_[i] - vx_[i], dvz = uz * speed_[i] - vz_[i];
            const float dvl = std::sqrt(dvx * dvx + dvz * dvz);
            if (dvl > maxDv) dvx *= maxDv / dvl, dvz *= maxDv / dvl;
            vx_[i] += dvx, vz_[i] += dvz;
            nextX_[i] = px_[i] + vx_[i] * dt;
            nextZ_[i] = pz_[i] + vz_[i] * dt;
            faceX_[i] = ux, faceZ_[i] = uz;
        }
    }

    // A counting sort of the agents' next positions by cell: each row of cells is one run of entries.
    void buildGrid() {
        std::fill(cellStart_.begin(), cellStart_.end(), 0u);
        for (size_t i = 0; i < n_; ++i) {
            key_[i] = row(nextZ_[i]) * cols_ + column(nextX_[i]);
            ++cellStart_[key_[i] + 1];
        }
        for (size_t k = 1; k < cellStart_.size(); ++k) cellStart_[k] += cellStart_[k - 1];
        std::copy(cellStart_.begin(), cellStart_.end(), fill_.begin());
        for (size_t i = 0; i < n_; ++i) {
            const uint32_t at = fill_[key_[i]]++;
            gridX_[at] = nextX_[i], gridZ_[at] = nextZ_[i], gridR_[at] = radius_[i];
            gridAgent_[at] = static_cast<uint32_t>(i);
        }
    }

    // Separation, the walk check, the position write and the trigger box of one agent.
    void settle(size_t i, float dt) {
        const float x = nextX_[i], y = nextZ_[i], r = radius_[i], reach = 2.0f * kRadius;
        const uint32_t x0 = column(x - reach), x1 = column(x + reach);
        const uint32_t z0 = row(y - reach), z1 = row(y + reach);
        float pushX = 0.0f, pushZ = 0.0f;
        int found = 0;
        for (uint32_t z = z0; z <= z1 && found < kMaxNeighbours; ++z) {
            const uint32_t end = cellStart_[z * cols_ + x1 + 1];
            for (uint32_t e = cellStart_[z * cols_ + x0]; e < end; ++e) {
                const float dx = x - gridX_[e], dz = y - gridZ_[e], rr = r + gridR_[e];
                const float d2 = dx * dx + dz * dz;
                if (d2 >= rr * rr || gridAgent_[e] == i) continue;
                if (d2 > 1e-12f) {
                    const float d = std::sqrt(d2), s = (rr - d) / d * 0.5f;
                    pushX += dx * s, pushZ += dz * s;
                }
                if (++found == kMaxNeighbours) break;
            }
        }
        const float limit = speed_[i] * dt, l2 = pushX * pushX + pushZ * pushZ;
        if (l2 > limit * limit) {
            const float s = limit / std::sqrt(l2);
            pushX *= s, pushZ *= s;
        }
        float qx = x + pushX, qz = y + pushZ;
        if (!walkable(qx, qz)) qx = px_[i], qz = pz_[i];
        px_[i] = qx, pz_[i] = qz;
        tx_[i] = qx, tz_[i] = qz;
        stamp_[i] = clock_;
        const int32_t a = floorOf((qx - kRadius) * kTriggerInvCell),
                      b = floorOf((qz - kRadius) * kTriggerInvCell);
        const int32_t c = floorOf((qx + kRadius) * kTriggerInvCell),
                      d = floorOf((qz + kRadius) * kTriggerInvCell);
        if (a != c0x_[i] || b != c0z_[i] || c != c1x_[i] || d != c1z_[i]) {
            c0x_[i] = a, c0z_[i] = b, c1x_[i] = c, c1z_[i] = d;
            ++rebucketed_;
        }
    }

    size_t n_;
    uint64_t seed_ = 88172645463325252ull;
    uint64_t clock_ = 0, rebucketed_ = 0;
    // Per agent: position, velocity, facing, the corner it walks to (straight down its lane), radius, speed
    // and the next position.
    std::vector<float> px_, pz_, vx_, vz_, faceX_, faceZ_, cornerX_, radius_, speed_, nextX_, nextZ_;
    // The separation grid.
    uint32_t cols_ = 1, rows_ = 1;
    std::vector<uint32_t> cellStart_, fill_, key_, gridAgent_;
    std::vector<float> gridX_, gridZ_, gridR_;
    // The walk grid: every cell walkable, as the lanes' bounds are.
    uint32_t walkCols_ = 1, walkRows_ = 1;
    std::vector<uint8_t> walk_;
    // The transforms' positions and change stamps, and the trigger grid's cell range per agent.
    std::vector<float> tx_, tz_;
    std::vector<uint64_t> stamp_;
    std::vector<int32_t> c0x_, c0z_, c1x_, c1z_;
};

}  // namespace lh::bench
