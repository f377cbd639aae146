// FormatMoneys: large amounts as short text with a suffix per power of 1000 (1234 -> "1.23K").
#pragma once

#include <array>
#include <string>

namespace lh {

struct FormatMoneys {
    static constexpr std::array<const char*, 8> names = {"", "K", "M", "B", "T", "aa", "ab", "ac"};
    // The suffix is chosen before rounding to two decimals, so 999999 gives "1000K".
    static std::string FormatMoney(double digit);
};

}  // namespace lh
