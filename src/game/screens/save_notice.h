// SaveNotice: when the save file could not be used (another copy of the game holds it, or the disk
// refuses it) the run plays on a save kept in memory; this shows the player a banner saying so for the
// first seconds of every scene, instead of leaving the news to the terminal.
#pragma once

#include "engine/world.h"

namespace lh {

class SaveNotice : public Component {
    LH_COMPONENT(SaveNotice)
public:
    static constexpr float kShowSeconds = 8.0f;  // real time: a paused game does not hold it up

    Ref<GameObject> banner;  // scene setting; hidden in the scene
    float _timer = 0.0f;     // real seconds the banner still shows

    void OnStart() override;
    void OnUpdate() override;

    void Describe(Visitor& v) override;
};

}  // namespace lh
