// The squad lines' fixed numbers: the game's rules read them, and the scene generator writes the lines'
// tables, groups, units and price labels from them. Plain data, so the generator includes it without the
// engine.
#pragma once

namespace lh::squads {

inline constexpr int kLines = 2;          // one squad line per lane
inline constexpr int kLastGroup = 5;      // groups 0 to 5: group 0 in play from the start, 1 to 5 bought
inline constexpr int kTopLevel = 58;      // both research starts refuse above it (the top shows as 60)
inline constexpr int kStatsRows = 61;     // a stats row for every level index up to 60: the next-attack label
inline constexpr int kResearchRows = 60;  // a research row for every level index up to 59
inline constexpr int kWarriorsPerUnit = 21;  // squad size = 21 x (HealthLevel + 1)
inline constexpr int kArmorPerLevel = 3;     // armour shown per finished level
inline constexpr int kUnitPrice = 500;       // money for one unit bought
inline constexpr int kAdsPurchasesPerScene = 5;

}  // namespace lh::squads
