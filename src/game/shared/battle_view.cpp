/*
 * Builds a snapshot of the fight by letting each component that shows in it add its own rows.
 * Facts about the whole field, such as the slow, are settled once all rows are in.
 */
#include "game/shared/battle_view.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "platform/physics/volume.h"

namespace lh {

namespace {
constexpr float kDefaultHeadHeight = 2.0f;
constexpr float kOverHead = 0.35f;
}  // namespace

// How much larger than the object its drawn body (a child named "Body") stands; 1 without one.
float drawnGrowth(const GameObject& o) {
    // The first child named "Body" decides; a scale of 1 or less, or a non-finite one, adds
    // nothing.
    for (size_t i = 0; i < o.children().size(); ++i)
        if (const GameObject* c = o.child(i); c && c->name == "Body") {
            float sy = c->transform().localScale.y;
            return std::isfinite(sy) && sy > 1.0f ? sy : 1.0f;
        }
    return 1.0f;
}

glm::vec3 TopOf(const GameObject& o) {
    glm::vec3 at = o.transform().position();
    const float drawn = drawnGrowth(o);
    if (const BoxVolume* box = o.GetComponent<BoxVolume>()) {
        glm::mat4 m = o.transform().localToWorld();
        // The length of the matrix's y column is the world scale along y, even when the object is
        // turned.
        float sy = glm::length(glm::vec3(m[1]));
        // With center 1, height 2 and both scales 1, the head is at 2 and the mark at 2.35.
        float head = (box->center.y + std::abs(box->size.y) * 0.5f) * sy * drawn;
        return at + glm::vec3(0.0f, head + kOverHead, 0.0f);
    }
    return at + glm::vec3(0.0f, kDefaultHeadHeight * drawn, 0.0f);
}

void BattleView::fill(const World& world) {
    bodies.clear();
    bases.clear();
    anchors.clear();
    slowing = false;
    baseHealth = 1.0f;
    for (const InBattleView* shown : world.FindObjectsOfType<InBattleView>()) shown->showIn(*this);
    // Waits for the loop to end, because the component that sets slowing may come after the
    // bodies.
    if (!slowing)
        for (ViewBody& b : bodies) b.slowed = false;
}

const HudAnchor* BattleView::anchor(HudRole role) const {
    auto it =
        std::find_if(anchors.begin(), anchors.end(), [role](const HudAnchor& a) { return a.role == role; });
    return it == anchors.end() ? nullptr : &*it;
}

void BattleView::addBody(const GameObject& body, int health, int fullHealth, bool boss, bool frostable,
                         bool alive) {
    ViewBody b;
    b.id = body.id();
    b.position = body.transform().position();
    b.top = TopOf(body);
    // Guards the division; otherwise health keeps its default of 1.
    if (fullHealth > 0)
        b.health = std::clamp(static_cast<float>(health) / static_cast<float>(fullHealth), 0.0f, 1.0f);
    b.boss = boss;
    b.slowed = frostable;
    b.alive = alive;
    bodies.push_back(b);
}

}  // namespace lh
