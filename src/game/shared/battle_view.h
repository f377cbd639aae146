// The fight as a window shows it, read-only: each body on the field (where it stands, how much of its
// health is left, boss or not, frosted by the slow, alive), the objects that make up the base, and the HUD
// controls the battle's effects aim at, named by what they are for. Together with the BattleFeed's blows it
// is all a view reads of the game. Whatever shows in the fight implements InBattleView and writes its own
// rows; a reader fills a BattleView when it draws, so nothing is kept or walked when nobody reads (headless
// runs). The rules never read it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/ref.h"
#include "game/shared/battle_feed.h"

namespace lh {

class GameObject;
class World;

struct ViewBody {
    ObjectId id;               // the body's object
    glm::vec3 position{0.0f};  // its feet
    glm::vec3 top{0.0f};       // just over its head, where a mark over it goes
    float health = 1.0f;       // what is left of its full health, 0..1
    bool boss = false;
    bool slowed = false;  // frosted: the slow spell holds it
    bool alive = true;
};

// The HUD controls that effects over the battle fly to.
enum class HudRole {
    MoneyCounter,  // where a paid kill's coin goes
    BaseHealth,    // the base's health bar, which pulses while the base is in danger
};

struct HudAnchor {
    HudRole role = HudRole::MoneyCounter;
    ObjectId object;  // the control's object, placed by the UI
};

struct BattleView {
    std::vector<ViewBody> bodies;  // in the world's order
    std::vector<ObjectId> bases;   // objects of the base: a hit shakes them and what hangs under them
    std::vector<HudAnchor> anchors;
    bool slowing = false;     // the slow spell runs on the field
    float baseHealth = 1.0f;  // what is left of the base's full health, 0..1 (whole without a base)

    // Everything the world's InBattleView components show now, in place of what was there. A body the slow
    // can hold shows slowed only while the slow runs.
    void fill(const World& world);
    // The first anchor of `role`; nullptr when nothing on screen plays it.
    const HudAnchor* anchor(HudRole role) const;

    // A body's row from its object and health; a body without a full health shows as whole. `frostable`:
    // the slow holds it while the slow runs.
    void addBody(const GameObject& body, int health, int fullHealth, bool boss, bool frostable, bool alive);
};

// Something that shows in the battle view: it adds its own rows when a reader fills one.
class InBattleView {
public:
    virtual void showIn(BattleView& view) const = 0;

protected:
    ~InBattleView() = default;
};

// One number per object, for tables keyed by body.
inline uint64_t KeyOf(ObjectId id) {
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// Just over the body's head: the top of its hit volume, or a figure's usual height over its feet, raised
// as far as its drawn body (a child "Body" scaled up) stands taller.
glm::vec3 TopOf(const GameObject& body);

}  // namespace lh
