// The meta game of the default scene: the six timed upgrades with their tables and their panels on the
// upgrade window's pages, the tap-damage offer, the offline-earnings window, the daily-bonus window and the
// gem exchange's offers in the exchange shop.
#pragma once

#include "scenegen/default_scene.h"

namespace lh::scenegen {

// Needs the screens (the upgrade window's pages, the exchange shop), the defenders and the powers.
void AddProgression(json& objects);

// The research table of one upgrade as the generator writes it: seconds, money and gems by level.
struct ResearchRow {
    double seconds;
    int price;
    int gems;
};
std::vector<ResearchRow> ResearchTable(int upgradeId);

}  // namespace lh::scenegen
