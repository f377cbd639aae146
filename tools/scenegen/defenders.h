// The defenders of the default scene, as rules: the two squad lines with their warrior units in six groups
// along each lane, the unit panel and the lines' upgrade panels, the two turret build spots with their guns,
// the four artillery towers with mortars and shells, the flamethrowers and bayonets, and the time-away
// keeper.
#pragma once

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Adds the defenders to a scene whose root objects include "Lanes" (with "Lane0" and "Lane1"), "Base",
// "SpawnPoints" and "Canvas": units stand on the lanes between the base and the spawn points.
void AddDefenders(json& objects, json& templates);

}  // namespace lh::scenegen
