// FBAnalytic: the social SDK at every load of the game scene. The first load initialises the SDK and
// activates the app once it is ready; every later load finds it ready and activates the app at once.
// A failed initialisation is logged and not retried.
#pragma once

#include "engine/world.h"

namespace lh {

class FBAnalytic : public Component {
    LH_COMPONENT(FBAnalytic)
public:
    void OnCreate() override;

    // The SDK's completion listener. It arrives a frame later, when this scene may be gone already,
    // so it needs nothing of the component.
    static void InitCallback();
};

}  // namespace lh
