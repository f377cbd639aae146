// The screens of the default scene: the menu, the game screen with its windows and bonus indicators,
// the tutorial screen's frame, the controllers that drive them, the music, the analytics controllers and
// the holders of money and level. Layouts are in reference pixels of a 1080x2340 portrait screen.
#pragma once

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Fills the root object "Canvas" of `objects` with the screens and appends the screen controllers' roots.
void AddScreens(json& objects);
// Gives the upgrade window's cards, once every rule has filled its pages, their places on a landscape
// screen: side by side, in the order they stand on a portrait one.
void LayUpgradeCardsSideBySide(json& objects);

}  // namespace lh::scenegen
