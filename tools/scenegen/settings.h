// The settings window of the default scene: the window over every screen, its controller, and the gears
// that open it on the menu and on the pause window; and the banner that tells the player this session's
// progress will not be kept. Layouts are in reference pixels of a 1080x2340 portrait screen.
#pragma once

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Needs "Canvas", "Canvas/MenuScreen" and "Canvas/GameScreen/PauseWindow/Panel" (the screens' rules).
void AddSettings(json& objects);

}  // namespace lh::scenegen
