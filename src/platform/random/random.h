// Seeded random numbers for the battle: integers in a half-open range, floats in a closed range.
// The generator is PCG32 written out here, not a standard-library engine or distribution, so a seed
// gives the same sequence on every compiler and standard library (seeded battles replay exactly).
#pragma once

#include <cstdint>

namespace lh {

class Random {
public:
    explicit Random(uint64_t seed = 0) { this->seed(seed); }

    void seed(uint64_t seed, uint64_t stream = kDefaultStream);

    // [minInclusive, maxExclusive); max <= min gives min. Unbiased over the whole int range.
    int range(int minInclusive, int maxExclusive);
    // [min, max], both ends reachable; with min > max the result lies in [max, min]. NaN bounds give min.
    float range(float min, float max);
    // [0, 1], both ends reachable.
    float value();
    uint32_t nextU32();

    static constexpr uint64_t kDefaultStream = 54;

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 1;
};

}  // namespace lh
