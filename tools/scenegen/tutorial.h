// The guided first launch of the default scene: the tutorial screen's own controls (each bound to the real
// operation it teaches and to the step it moves to), its hint texts, panels and pointer, and the Tutorial
// controller that the spawner's tutorial waves advance.
#pragma once

#include <string>

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Needs the screens (the tutorial screen, the daily-bonus window, shop window 0), the spawner, the
// defenders, the spell bar and the timed upgrades.
void AddTutorial(json& objects);

// The steps as the table of docs/tutorial.md shows them (markdown, one row per step).
std::string TutorialStepTable();

}  // namespace lh::scenegen
