#include "platform/random/random.h"

#include <algorithm>
#include <cmath>

namespace lh {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
}

// The reference PCG32 seeding: the stream picks one of 2^63 sequences, the seed a start inside it.
void Random::seed(uint64_t seed, uint64_t stream) {
    state_ = 0;
    inc_ = (stream << 1u) | 1u;
    nextU32();
    state_ += seed;
    nextU32();
}

uint32_t Random::nextU32() {
    uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: no modulo bias, and a fixed rule so every platform draws the same.
    uint64_t m = static_cast<uint64_t>(nextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(nextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Random::value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float min, float max) {
    if (std::isnan(min) || std::isnan(max)) return min;
    float t = value();
    // In double so that the span of two large floats cannot overflow; clamped because rounding
    // may land a hair outside the bounds.
    double r = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
    if (std::isnan(r)) return min;  // infinite bounds of opposite sign
    float lo = std::min(min, max);
    float hi = std::max(min, max);
    return std::clamp(static_cast<float>(r), lo, hi);
}

}  // namespace lh
