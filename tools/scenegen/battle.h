// The battle of the default scene, as rules: the spawner wired to the spawn points, the base with its gate,
// the level progress display and the boss banner, the shared death effect, one enemy template per level,
// the bosses and the tutorial's enemies; and the second scene, where the level-table director sends the
// waves.
#pragma once

#include <string>

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Adds the battle to a scene whose root objects include "SpawnPoints", "Base" and "Canvas".
void AddBattle(json& objects, json& templates);

// The default scene with the level-table director and its table in place of the spawner.
json BuildDirectorScene();
// SceneText(BuildDirectorScene()): what assets/scene-director.json holds.
std::string DirectorSceneText();

}  // namespace lh::scenegen
