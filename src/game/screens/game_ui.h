// GameUI: the in-game screen. For now it holds only the kill count of the current scene, which every
// counted enemy death raises; the labels, the defeat window (PlayerDeath), pause, mute and restart arrive
// with the screen itself. Callers reach PlayerDeath by name, so that call has no effect until then.
#pragma once

#include "engine/component.h"

namespace lh {

class GameUI : public Component {
    LH_COMPONENT(GameUI)
public:
    // Enemies killed in the current scene. Outlives scene loads; the screen restarts it at scene start.
    static inline int countUnit = 0;

    static void DescribeStatics(Visitor& v) { v.field("countUnit", countUnit); }
    static void ResetStatics() { countUnit = 0; }
};

}  // namespace lh
