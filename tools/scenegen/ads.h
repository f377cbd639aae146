// The rewarded ads of the default scene, as rules: the ad broker on the spells' object, the object that
// MaxInits keeps alive, every ad button bound to its placement number, and the ad buttons that only the
// broker brings: the two bonuses on the game screen, the watch in the free-gold window, the gem shop's two
// offers and the continue in the defeat window.
#pragma once

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Needs the screens, the battle, the defenders, the powers and the progression.
void AddAds(json& objects);

}  // namespace lh::scenegen
