// The check of a scene before scenegen writes it: read as the game reads it, against the game's classes
// and their described fields, so a misspelt class or field name in the rules stops the generator with the
// JSON path of the value instead of leaving a scene the game refuses.
#pragma once

#include <string>

namespace lh::scenegen {

// "" when the game would load `text`; otherwise "POINTER: what is wrong", as the loader says it.
std::string CheckSceneText(const std::string& text);

}  // namespace lh::scenegen
