#include "game/battle/enemy_group.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace lh {

namespace {

// A member's name: the first member's with its trailing number replaced by the member's place, from 1
// ("Enemy1", "Enemy2", ...; "Orc", "Orc2", ...).
std::string MemberName(const std::string& first, int index) {
    if (index == 0) return first;
    size_t stem = first.size();
    while (stem > 0 && std::isdigit(static_cast<unsigned char>(first[stem - 1]))) --stem;
    return first.substr(0, stem) + std::to_string(index + 1);
}

}  // namespace

glm::vec3 EnemyGroup::SlotOf(int index) const {
    const int n = std::clamp(count, 1, kMaxCount);
    const int files = std::max(perRank, 1);
    const int ranks = (n + files - 1) / files;
    const int rank = index / files, file = index % files;
    const int inRank = std::min(n - rank * files, files);
    // In double, as the generator worked the places out before: the same enemies stand at the same bits.
    const double x = (file - (inRank - 1) / 2.0) * spacing;
    const double z = centreRanks ? (rank - (ranks - 1) / 2.0) * spacing : rank * spacing;
    return {static_cast<float>(x), 0.0f, static_cast<float>(z)};
}

void EnemyGroup::OnCreate() {
    if (filled) return;
    filled = true;
    GameObject& group = gameObject();
    GameObject* first = group.child(0);
    if (!first) return;
    const int n = std::clamp(count, 1, kMaxCount);
    const bool active = first->activeSelf();
    const glm::vec3 home = first->transform().localPosition;
    // Held inactive, the first member skips the creation step its clone was about to run: copies are made
    // from settings nothing has touched yet, and it wakes below, in its turn.
    first->SetActive(false);
    std::vector<GameObject*> members{first};
    World& w = world();
    for (int i = 1; i < n; ++i) {
        GameObject& copy = w.Instantiate(*first);
        copy.name = MemberName(first->name, i);
        w.setParent(copy, &group);
        members.push_back(&copy);
    }
    for (int i = 0; i < n; ++i) members[static_cast<size_t>(i)]->transform().localPosition = home + SlotOf(i);
    for (GameObject* m : members) m->SetActive(active);
}

std::string EnemyGroup::ValidateScene(const EnemyGroup& g) {
    if (g.count < 1 || g.count > kMaxCount)
        return "count is " + std::to_string(g.count) + ": a group brings 1 to " + std::to_string(kMaxCount) +
               " enemies";
    if (g.perRank < 1) return "perRank is " + std::to_string(g.perRank) + ": a rank holds at least one enemy";
    if (!std::isfinite(g.spacing) || g.spacing < 0) return "spacing must be a distance of 0 or more";
    return "";
}

void EnemyGroup::Describe(Visitor& v) {
    v.field("count", count);  // the template's one member included
    v.field("perRank", perRank);
    v.field("spacing", spacing);
    v.field("centreRanks", centreRanks);
    v.field("filled", filled, {.hidden = true});
}

}  // namespace lh
