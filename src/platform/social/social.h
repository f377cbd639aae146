// The social SDK layer: initialise with a completion callback, then activate the app. The callback
// arrives on the main loop, in the frame after the request. A setting makes initialisation fail, so that
// the game's failure line can be seen.
#pragma once

#include <functional>

#include "engine/world.h"

namespace lh {

class Social : public System {
public:
    // When set, initialisation completes without the SDK becoming initialised.
    bool failInit = false;

    void attach(World& world);
    void detach(World& world);

    bool IsInitialized() const { return initialized_; }
    void Init(std::function<void()> onComplete);
    void ActivateApp();
    int activations() const { return activations_; }
    int initRequests() const { return initRequests_; }

    void onPhase(Phase phase, World& world) override;

private:
    bool initialized_ = false;
    int activations_ = 0;
    int initRequests_ = 0;
    std::vector<std::function<void()>> pending_;
};

}  // namespace lh
