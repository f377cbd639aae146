// Quit: the device's back key ends the app, from whatever screen is showing.
#pragma once

#include "engine/world.h"

namespace lh {

class Quit : public Component {
    LH_COMPONENT(Quit)
public:
    void OnUpdate() override;
};

}  // namespace lh
