// Saved numbers as the game takes them back from a save it did not necessarily write itself: a count or
// level below 0 reads as 0, a strength below 1 as missing. Each correction is logged once per key and app
// run, naming the key. Balances are not read here: money and gems may be below 0 and read back as stored.
#pragma once

#include <string_view>

namespace lh {

// Missing, or below 0: 0.
int SavedCount(std::string_view key);
// Missing, or below 1: `fallback`.
int SavedStrength(std::string_view key, int fallback);
// A saved time span (a remaining research time, a firing interval) within what the game can reach:
// missing or not a number, `fallback`; below `lowest` or above `highest` (infinities too), the nearer end.
float SavedSeconds(std::string_view key, float fallback, float lowest, float highest);

}  // namespace lh
