// The game's classes: one registration point for every component class of every subsystem, and the one
// execution-order table that fixes which controllers run their steps first.
#pragma once

namespace lh {

// Registers every game and platform component class and the execution order. Safe to call more than once.
void RegisterGameClasses();

}  // namespace lh
