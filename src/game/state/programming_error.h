// Programming errors of the game layer: a call that needs what the app sets up first (the store, the random
// service) and finds it missing. Reported through one replaceable handler; the default one prints the
// message and aborts, so a controller run without its services fails loudly instead of losing its work.
#pragma once

namespace lh {

using GameErrorHandler = void (*)(const char* message);

// Installs `handler` (nullptr: the default) and returns the one it replaces. A handler that returns
// still ends the process: the caller has nothing to go on with.
GameErrorHandler SetGameErrorHandler(GameErrorHandler handler);
[[noreturn]] void GameError(const char* message);

}  // namespace lh
