// Taps on objects with a hit volume: when a finger goes down, a ray from the main camera through it finds the
// first volume on the default layers, and the enabled components of that volume's object get OnTap().
// The UI does not shield the world (a tap on a button also reaches what lies behind it), as on the phone.
#pragma once

#include "engine/world.h"

namespace lh {

class Input;

class TapDispatch : public System {
public:
    static constexpr float kMaxDistance = 1000.0f;

    // Add after Input (it reads this frame's fingers) and Physics.
    void attach(World& world);
    void detach(World& world);
    void onPhase(Phase phase, World& world) override;

    int taps() const { return taps_; }

private:
    void dispatch(World& world, const Input& input);
    int taps_ = 0;
};

}  // namespace lh
