// EnemyGroup: a group of enemies that one clone of a template brings, kept in the template as a single
// member and a count. When a clone of the group is first created in the scene, it fills itself with copies
// of that member until it holds `count`, each a whole enemy with its own controller, agent, body, look and
// hit volume, and stands them in ranks: `perRank` side by side, `spacing` apart, each rank centred on the
// group's origin; the ranks are centred on it too or, with `centreRanks` off, the first stands on it and
// the rest behind (+z). The template itself never fills, and a copy of a filled group does not fill again.
// The last member to fall takes the group with it (Enemy).
#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/world.h"

namespace lh {

class EnemyGroup : public Component {
    LH_COMPONENT(EnemyGroup)
public:
    static constexpr int kMaxCount = 100;  // every member is a whole enemy: more from one clone is a mistake

    // Scene settings. Made in code rather than loaded, a count outside 1..kMaxCount is taken as the
    // nearest of them and a rank of fewer than one as one.
    int count = 1;
    int perRank = 5;
    double spacing = 1.1;  // between neighbours' centres, in both directions; double, as the file writes it
    bool centreRanks = true;

    // Runtime state, copied with the object: set once the group has filled.
    bool filled = false;

    // The members are the copies of the group's first child. That child's creation waits until every copy
    // is made from its untouched settings; then each member wakes in turn, the first first, so the members
    // join the navigation and physics in the order they stand.
    void OnCreate() override;

    // Where member `index` (from 0) stands, relative to the member's own place in the template.
    glm::vec3 SlotOf(int index) const;

    // count within 1..kMaxCount, perRank at least one, spacing not negative.
    static std::string ValidateScene(const EnemyGroup& g);
    void Describe(Visitor& v) override;
};

}  // namespace lh
