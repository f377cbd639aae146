// `lanehold play`: the game in a window, a screenshot rendered offscreen, or, on a machine without a
// display, the headless default run. The script queries come from the run command, which owns the dump.
#pragma once

#include "app/commands.h"
#include "app/script_runner.h"

namespace lh {

int PlayGame(const PlayOptions& options, const ScriptRunner::StateQueries& queries);

}  // namespace lh
