// The browser build's stand-ins for what its libc++ lacks (cmake/web-compat), run under node:
// floating-point to_chars must read back to the same value, and from_chars must refuse what the standard's
// refuses. Exits 0 when every case holds, 1 with each failing case on stderr.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

int failures = 0;

void fail(const std::string& what) {
    ++failures;
    std::fprintf(stderr, "web compat: %s\n", what.c_str());
}

template <class T>
void roundTrip(T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, end);
    T back{};
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), back);
    if (ec != std::errc{} || parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() ||
        std::memcmp(&back, &value, sizeof value) != 0)
        fail("round trip of " + text);
}

struct ParseCase {
    const char* text;
    std::errc ec;
    size_t used;  // characters taken
    double value;
};

}  // namespace

int main() {
    for (float f :
         {0.0f, -0.0f, 0.1f, 42.75f, 1e5f, 123456.7f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, -7.5e-3f})
        roundTrip(f);
    for (double d : {0.1, 1.0 / 3.0, 1e300, 5e-324, -2.5e-8}) roundTrip(d);

    char small[3];
    if (std::to_chars(small, small + sizeof small, 0.125f).ec != std::errc::value_too_large)
        fail("a text longer than its buffer is refused");

    const ParseCase cases[] = {
        {"2.5", std::errc{}, 3, 2.5},
        {"-0.5rest", std::errc{}, 4, -0.5},
        {"1e3", std::errc{}, 3, 1000},
        {"0x10", std::errc{}, 1, 0},    // no hexadecimal: reads the 0
        {"-0x1p3", std::errc{}, 2, 0},  // ... and the sign before it
        {" 1", std::errc::invalid_argument, 0, 0},
        {"+1", std::errc::invalid_argument, 0, 0},
        {"", std::errc::invalid_argument, 0, 0},
        {"abc", std::errc::invalid_argument, 0, 0},
        {"1e999", std::errc::result_out_of_range, 5, 0},
        {"1e-999", std::errc::result_out_of_range, 6, 0},
    };
    for (const ParseCase& c : cases) {
        const size_t n = std::strlen(c.text);
        double value = -99;
        auto [ptr, ec] = std::from_chars(c.text, c.text + n, value);
        const bool ok = ec == c.ec && static_cast<size_t>(ptr - c.text) == c.used &&
                        (ec != std::errc{} ? value == -99 : value == c.value);
        if (!ok) fail(std::string("from_chars \"") + c.text + "\"");
    }
    // The end pointer bounds the parse: the text is not NUL-terminated where it stops.
    const char digits[] = {'1', '2', '5', '7'};
    float part = 0;
    if (std::from_chars(digits, digits + 2, part).ptr != digits + 2 || part != 12.0f) fail("a bounded range");

    if (failures == 0) std::printf("web compat: every case holds\n");
    return failures == 0 ? 0 : 1;
}
