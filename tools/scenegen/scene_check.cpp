/*
 * Runs the game's own scene parser only for its error; the parsed scene is dropped.
 */
#include "scenegen/scene_check.h"

#include <variant>

#include "game/game.h"
#include "scene/scene_file.h"

namespace lh::scenegen {

std::string CheckSceneText(const std::string& text) {
    // Must precede Parse, which checks names against the registered classes.
    RegisterGameClasses();
    auto parsed = SceneFile::Parse(text);
    if (const LoadError* error = std::get_if<LoadError>(&parsed)) return error->message();
    return "";
}

}  // namespace lh::scenegen
