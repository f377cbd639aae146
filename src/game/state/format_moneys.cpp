#include "game/state/format_moneys.h"

#include <cstdio>

namespace lh {

// "#.##": at most two decimals, no trailing zeros, no leading zero before the point, nothing for zero.
static std::string FormatHashPattern(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    if (digits == "0" || digits.empty()) return "";
    return negative ? "-" + digits : digits;
}

std::string FormatMoneys::FormatMoney(double digit) {
    size_t suffix = 0;
    while (digit >= 1000.0 && suffix + 1 < names.size()) {
        digit /= 1000.0;
        ++suffix;
    }
    return FormatHashPattern(digit) + names[suffix];
}

}  // namespace lh
