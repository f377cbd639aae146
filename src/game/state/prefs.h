// The saved-state store as game code reaches it: the store service of the current world.
// Game code reads and writes through Prefs() only; the app installs the store before the scene loads, and a
// world without one is a programming error (GameError), never a save that silently goes nowhere.
#pragma once

#include "engine/world.h"
#include "game/state/programming_error.h"
#include "platform/store/store.h"

namespace lh {

inline Store& Prefs() {
    World* w = World::current();
    Store* s = w ? w->service<Store>() : nullptr;
    if (!s) GameError("Prefs(): the world has no Store service; install one before the scene loads");
    return *s;
}

}  // namespace lh
