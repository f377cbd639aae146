// MenuUI: the menu that starts a run. For now it holds only the class-wide run flag that the wave director
// and the mortars read. StartGame is not declared here: the spawner and the director call it by name
// through the menu's description, which names no such operation yet, so a continue resumes no run until
// the menu itself arrives (World::findOp is the pointer that is empty until then).
#pragma once

#include "engine/component.h"

namespace lh {

class MenuUI : public Component {
    LH_COMPONENT(MenuUI)
public:
    // A run is active: false when the scene starts, true once StartGame has run. Outlives scene loads.
    static inline bool IsGame = false;

    static void DescribeStatics(Visitor& v) { v.field("IsGame", IsGame); }
    static void ResetStatics() { IsGame = false; }
};

}  // namespace lh
