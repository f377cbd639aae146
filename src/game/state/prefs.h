// The saved-state store as game code reaches it: the store service of the current world.
// Game code reads and writes through Prefs() only; the app installs the store before the scene loads.
#pragma once

#include "engine/world.h"
#include "platform/store/store.h"

namespace lh {

inline Store& Prefs() {
    Store* s = world().service<Store>();
    if (!s) {
        // A world without a store (a bare unit test) still behaves: values live for that world only.
        static thread_local MemoryStore fallback;
        return fallback;
    }
    return *s;
}

}  // namespace lh
