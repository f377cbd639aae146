// The state hash of `lanehold run --hash` and `lanehold sim --hash`: 16 hex digits over the state dump
// (frame, times, clock, store, class-wide values, objects, platform), so that two plays can be compared bit
// for bit. It reads object ids and names, never addresses, and writes every number in one fixed form
// (integers in decimal, floats rounded to 9 significant digits with -0 read as 0), so builds that print
// floats differently, or that run under sanitizers, give the same hash for the same state.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/app_host.h"

namespace lh {

// FNV-1a (64 bits) over a canonical form of the JSON value.
std::string HashJson(const nlohmann::ordered_json& value);
// The hash of the running app's state (or of the store alone between app runs).
std::string StateHash(World& world, AppHost& app);

}  // namespace lh
