// The looks of the default scene: what the window draws for the ground, the lanes, the spawn gates, the
// defenders and their weapons, from one table of figure recipes (named colours and sizes) to retune.
// Applied last, over what the other rules built; a figure those rules dressed already keeps its look, and
// the ordinary enemies grow and darken level by level within their kind.
#pragma once

#include <array>

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// The colours a squad line's warriors wear (RGBA 0..1), for the screens that stand for the line.
struct LineColours {
    std::array<double, 4> tunic;  // the main colour: a button of the line
    std::array<double, 4> crest;  // lighter: a title of the line on a dark panel
};
// Line 0 is the left lane; a line past the last gets the last one's colours.
LineColours LineColoursOf(int line);

// Gives every object and template the rules below name a Look, on the object that holds its Animator or
// Renderer. Throws when a rule finds no object: a renamed object must not silently lose its look.
void AddLooks(json& objects, json& templates);

}  // namespace lh::scenegen
