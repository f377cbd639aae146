// The state queries a script runs on: the dump of one app run (its world, store, clock, log, analytics and
// platform services), the value at one path of it, literals, comparisons and scene files. `lanehold run`,
// `lanehold play --script`, the script fuzzer and the soak all hand these to their ScriptRunner.
#pragma once

#include "app/script_runner.h"

namespace lh {

ScriptRunner::StateQueries ScriptQueries();

}  // namespace lh
