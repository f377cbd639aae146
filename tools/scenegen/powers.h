// The player's powers in the default scene, as rules: the tap controllers and their effects, the spell bar
// with its five buttons and prices, the spell window, the spells controller, the bomber and its bombs, the
// fire-rain emitters, the slow effect, the coin pickup that every boss drops, and the two damage holders.
#pragma once

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Adds the powers to a scene whose roots include "Lanes", "SpawnPoints", "Base" and "Canvas" (with
// "GameScreen"), "Defenders" with "TurretSpots", and whose templates hold the bosses.
void AddPowers(json& objects, json& templates);

}  // namespace lh::scenegen
