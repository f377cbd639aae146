// How the bomber carries its bombs: BombDrop releases a bomb from a template at set intervals while the
// bomber flies over the lanes, up to its load; BombFall lets a released bomb drop to the ground and rest
// there until its fuse or a tap sets it off.
#pragma once

#include "engine/world.h"

namespace lh {

class BombDrop : public Component {
    LH_COMPONENT(BombDrop)
public:
    Ref<GameObject> bomb;     // template of one bomb, cloned where the bomber is
    int _bombs = 6;           // the load of one flight
    float _interval = 0.15f;  // game seconds between two releases
    float _dropMinX = -6.0f;  // the stretch of the flight over the lanes
    float _dropMaxX = 6.0f;

    int _dropped = 0;
    float _nextDrop = 0.0f;

    void OnUpdate() override;

    void Describe(Visitor& v) override;
};

class BombFall : public Component {
    LH_COMPONENT(BombFall)
public:
    float _gravity = 20.0f;      // units per second squared
    float _groundHeight = 0.3f;  // where the bomb's origin comes to rest

    float _velocity = 0.0f;

    // Bombs enabled in the scene now, so that a reader asks for them only while there are some.
    static int Live() { return live_; }

    void OnEnable() override { ++live_; }
    void OnDisable() override { --live_; }
    void OnUpdate() override;

    void Describe(Visitor& v) override;

private:
    static inline int live_ = 0;
};

}  // namespace lh
