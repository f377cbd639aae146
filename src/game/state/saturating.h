// Whole-number arithmetic that stops at the int limits instead of wrapping: money, levels, damage and
// counters read from a save the game did not necessarily write itself can hold anything.
#pragma once

#include <limits>

namespace lh {

inline int ClampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline int SaturatingAdd(int total, int delta) {
    return ClampToInt(static_cast<long long>(total) + delta);
}
inline int SaturatingSub(int a, int b) {
    return ClampToInt(static_cast<long long>(a) - b);
}

}  // namespace lh
