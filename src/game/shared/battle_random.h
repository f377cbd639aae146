// The battle's random numbers: the world's Random service. A world without one is a programming error
// (GameError): a fixed seed standing in would make every run the same without a word.
#pragma once

#include "engine/world.h"
#include "game/state/programming_error.h"
#include "platform/random/random.h"

namespace lh {

inline Random& BattleRandom() {
    World* w = World::current();
    Random* r = w ? w->service<Random>() : nullptr;
    if (!r) GameError("BattleRandom(): the world has no Random service; install one before the scene loads");
    return *r;
}

}  // namespace lh
