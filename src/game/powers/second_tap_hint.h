// SecondTapHint: says on the field when a spell waits for a second tap. While the turret spell's build spots
// are up it says "Tap a glowing spot to raise the turret" and points at a spot; while bombs rest on the
// ground waiting for their fuse it says "Tap a bomb to blow it up" and points at one. Each says so the first
// kShowTimes times it is needed (counted in the save), then the field is left alone.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "engine/world.h"
#include "game/powers/spells.h"
#include "platform/ui/widgets.h"

namespace lh {

class SecondTapHint : public Component {
    LH_COMPONENT(SecondTapHint)
public:
    static constexpr int kShowTimes = 3;
    // A bomb this close above its ground height rests there (its height goes through its parent's transform
    // and back, which does not land on the ground height exactly).
    static constexpr float kResting = 0.01f;
    static constexpr int kNone = -1, kTurretSpot = 0, kBomb = 1;
    static inline const std::string kTexts[2] = {"Tap a glowing spot to raise the turret",
                                                 "Tap a bomb to blow it up"};

    // Scene settings.
    Ref<GameObject> hint;  // the label's plate, shown with the hint
    Ref<Text> hintText;
    Ref<GameObject> pointer;  // the tutorial's pointer look; its pivot lands on the target
    Ref<SpellsWrapper> spells;

    int _showing = kNone;

    void OnStart() override;
    void OnUpdate() override;

    // What waits for a tap now, and where it stands in the world.
    int waiting(glm::vec3& at) const;

    void Describe(Visitor& v) override;

private:
    void show(int kind);
    void placePointer(const glm::vec3& at);
};

}  // namespace lh
