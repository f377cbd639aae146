// The battle's random numbers: the world's Random service, or a fixed-seed generator of this thread when
// the world has none (a bare unit test), so a draw never needs a null check.
#pragma once

#include "engine/world.h"
#include "platform/random/random.h"

namespace lh {

inline Random& BattleRandom() {
    if (World* w = World::current())
        if (Random* r = w->service<Random>()) return *r;
    static thread_local Random fallback(0);
    return fallback;
}

}  // namespace lh
