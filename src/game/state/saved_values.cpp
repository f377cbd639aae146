/*
 * Reads numbers back through Prefs and replaces those out of range with usable ones. The store
 * itself is left unchanged; a value replaced for its range goes to noteCorrected, which warns in
 * the log.
 */
#include "game/state/saved_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/state/prefs.h"
#include "platform/log/log.h"

namespace lh {

namespace {

std::string FormatSeconds(float seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(seconds));
    return buf;
}

// Without a world or a Log service the correction still applies, only unreported.
void noteCorrected(std::string_view key, const std::string& stored, const std::string& takenAs) {
    World* w = World::current();
    Log* log = w ? w->service<Log>() : nullptr;
    if (!log) return;
    // The log keeps the lines of the current app run, so each run says it once.
    const std::string line = "saved \"" + std::string(key) + "\" holds " + stored + "; taken as " + takenAs;
    if (!log->contains(line)) log->warn(line);
}

}  // namespace

int SavedCount(std::string_view key) {
    const int v = Prefs().getInt(key);
    if (v >= 0) return v;
    noteCorrected(key, std::to_string(v), "0");
    return 0;
}

int SavedStrength(std::string_view key, int fallback) {
    Store& s = Prefs();
    if (!s.hasKey(key)) return fallback;
    std::optional<StoreValue> v = s.get(key);
    // A stored value of another type counts as missing and is not logged.
    if (!v || !std::holds_alternative<int32_t>(*v)) return fallback;
    const int stored = std::get<int32_t>(*v);
    if (stored >= 1) return stored;
    noteCorrected(key, std::to_string(stored), "missing");
    return fallback;
}

float SavedSeconds(std::string_view key, float fallback, float lowest, float highest) {
    Store& s = Prefs();
    if (!s.hasKey(key)) return fallback;
    const float stored = s.getFloat(key);
    // std::clamp needs ordered values, so NaN is handled first. With limits 0 to 60, a stored 75
    // gives 60; the fallback itself is not clamped.
    const float taken = std::isnan(stored) ? fallback : std::clamp(stored, lowest, highest);
    if (!(taken == stored)) noteCorrected(key, FormatSeconds(stored), FormatSeconds(taken));
    return taken;
}

}  // namespace lh
