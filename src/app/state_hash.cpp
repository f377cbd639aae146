/*
 * Reduces the state of a running app to 16 hex digits. StateHash gathers the world, clock, store
 * and platform into one JSON dump, and HashJson walks that value depth first, feeding a tagged
 * text form of each node into a running 64-bit hash. The result depends on the order of the walk,
 * so the dump must list its keys and elements in a stable order.
 */
#include "app/state_hash.h"

#include <cmath>
#include <cstdio>

#include "app/scene_setup.h"
#include "scene/scene_dump.h"

namespace lh {

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // Through unsigned char, since a signed char would extend its sign and change the
            // upper bits for bytes from 128 up.
            h ^= static_cast<unsigned char>(p[i]);
            h *= 1099511628211ull;
        }
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    void tag(char c) { add(&c, 1); }
};

void hashValue(Fnv& f, const nlohmann::ordered_json& v) {
    using T = nlohmann::ordered_json::value_t;
    switch (v.type()) {
        case T::null:
            f.tag('n');
            break;
        case T::boolean:
            f.tag(v.get<bool>() ? 't' : 'f');
            break;
        case T::number_integer:
            // Signed and unsigned share a tag, so 5 hashes alike whichever way it is stored, while
            // 5.0 is tagged 'd' and differs.
            f.tag('i');
            f.add(std::to_string(v.get<long long>()));
            break;
        case T::number_unsigned:
            f.tag('i');
            f.add(std::to_string(v.get<unsigned long long>()));
            break;
        case T::number_float: {
            double d = v.get<double>();
            if (d == 0.0) d = 0.0;  // -0 reads as 0
            char buf[40];
            if (std::isfinite(d))
                std::snprintf(buf, sizeof buf, "%.9g", d);
            else
                std::snprintf(buf, sizeof buf, "%s", std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
            f.tag('d');
            f.add(buf, std::char_traits<char>::length(buf));
            break;
        }
        case T::string:
            f.tag('s');
            // The length keeps neighbours apart: 'ab','c' gives s2:abs1:c, and 'a','bc' gives
            // s1:as2:bc.
            f.add(std::to_string(v.get_ref<const std::string&>().size()));
            f.tag(':');
            f.add(v.get_ref<const std::string&>());
            break;
        case T::array:
            f.tag('[');
            for (const auto& e : v) hashValue(f, e);
            f.tag(']');
            break;
        case T::object:
            f.tag('{');
            // Keys come in insertion order, so the same members inserted in another order hash
            // differently.
            for (auto it = v.begin(); it != v.end(); ++it) {
                f.add(std::to_string(it.key().size()));
                f.tag(':');
                f.add(it.key());
                hashValue(f, it.value());
            }
            f.tag('}');
            break;
        case T::binary:
        case T::discarded:
            f.tag('?');
            break;
    }
}

}  // namespace

std::string HashJson(const nlohmann::ordered_json& value) {
    Fnv f;
    hashValue(f, value);
    // Sixteen digits, padded with zeros, and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(f.h));
    return buf;
}

std::string StateHash(World& world, AppHost& app) {
    DumpContext ctx = DumpContext::FromWorld(world);
    ctx.clock = formatIso(app.clock().now());
    ctx.store = app.store().entries();
    ctx.platform = PlatformState(world);
    // The log and the analytics events stay out: their lines name the data folder and the run.
    return HashJson(DumpState(world, ctx));
}

}  // namespace lh
