/*
 * Passes a fatal message to a replaceable handler, then aborts.
 */
#include "game/state/programming_error.h"

#include <cstdio>
#include <cstdlib>

namespace lh {

namespace {

[[noreturn]] void abortWith(const char* message) {
    std::fprintf(stderr, "lanehold: programming error: %s\n", message);
    std::abort();
}

GameErrorHandler handler_ = &abortWith;

}  // namespace

GameErrorHandler SetGameErrorHandler(GameErrorHandler handler) {
    GameErrorHandler previous = handler_;
    // Null maps to the default, so handler_ is never null and GameError can call it unchecked.
    handler_ = handler ? handler : &abortWith;
    return previous;
}

void GameError(const char* message) {
    handler_(message);
    // Reached only when the handler returns; it upholds [[noreturn]].
    abortWith(message);
}

}  // namespace lh
