// The rewarded-ad placements, one row per number 0 to 32 in number order: the name the analytics reports
// for it, the reward the broker pays for it and what that reward goes to. An ad button asks for its ad by
// the number; the numbers 5 to 8 have no placement (the ad shows, nothing is paid or reported). Plain data
// with no engine type, so the scene generator binds its buttons from the same rows as the broker pays.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "game/powers/spell_table.h"

namespace lh {

enum class PlacementReward {
    None,             // no placement
    Spell,            // a charge of spell `target`, cast at once
    Bonus,            // the boosts' timed bonus `target`
    FreeGold,         // the free-gold ladder
    TenGems,          // 10 gems
    AddWarrior,       // a warrior for the squads
    AddArtillery,     // an artillery gun
    LineFreeUpgrade,  // squad line `target`'s next upgrade, free
    LineProgress,     // squad line `target`'s running upgrade, shortened
    ItemFreeUpgrade,  // timed upgrade `target`'s next level, free
    ItemProgress,     // timed upgrade `target`'s running research, shortened
    Continue,         // the lost run resumes, with money and gems
    EarnX2,           // the offline earnings, doubled
};

inline constexpr int kNoPlacement = -1;
inline constexpr int kNoTarget = -1;

// The boosts' bonuses by number.
inline constexpr int kBonusTime = 0;   // double game speed
inline constexpr int kBonusMoney = 1;  // triple money per kill

// The squad lines by number: 0 the first line, 1 the second.
inline constexpr int kFirstLine = 0;
inline constexpr int kSecondLine = 1;

// The timed upgrades by their place in the broker's `_upgradesDetails`.
inline constexpr int kItemArtillery = 0;
inline constexpr int kItemOfflineEarnings = 1;
inline constexpr int kItemTurret = 2;
inline constexpr int kItemFireRain = 3;
inline constexpr int kItemBomber = 4;
inline constexpr int kItemArtillerySpeed = 5;
inline constexpr int kItemCount = 6;

struct AdPlacement {
    int id;
    std::string_view name;  // the analytics' "placement"; empty for a number without one
    PlacementReward reward;
    int target;  // the spell, bonus, squad line or timed upgrade the reward goes to, else kNoTarget
};

inline constexpr std::array<AdPlacement, 33> kAdPlacements{{
    {0, "get_spell_heal", PlacementReward::Spell, kSpellHeal},
    {1, "get_spell_turret", PlacementReward::Spell, kSpellTurret},
    {2, "get_spell_bomber", PlacementReward::Spell, kSpellBomber},
    {3, "get_spell_slow", PlacementReward::Spell, kSpellSlow},
    {4, "get_spell_fireRain", PlacementReward::Spell, kSpellFireRain},
    {5, "", PlacementReward::None, kNoTarget},
    {6, "", PlacementReward::None, kNoTarget},
    {7, "", PlacementReward::None, kNoTarget},
    {8, "", PlacementReward::None, kNoTarget},
    {9, "get_timeX2", PlacementReward::Bonus, kBonusTime},
    {10, "get_goldx3", PlacementReward::Bonus, kBonusMoney},
    {11, "get_Free_gold", PlacementReward::FreeGold, kNoTarget},
    {12, "get_10_gems", PlacementReward::TenGems, kNoTarget},
    {13, "get_add_warrior", PlacementReward::AddWarrior, kNoTarget},
    {14, "get_add_artillery", PlacementReward::AddArtillery, kNoTarget},
    {15, "get_freeUpgrade_1stLine", PlacementReward::LineFreeUpgrade, kFirstLine},
    {16, "get_freeUpgrade_2ndLine", PlacementReward::LineFreeUpgrade, kSecondLine},
    {17, "get_freeUpgrade_artillery", PlacementReward::ItemFreeUpgrade, kItemArtillery},
    {18, "get_freeUpgrade_offlineEarn", PlacementReward::ItemFreeUpgrade, kItemOfflineEarnings},
    {19, "get_freeUpgrade_turret", PlacementReward::ItemFreeUpgrade, kItemTurret},
    {20, "get_freeUpgrade_fireRain", PlacementReward::ItemFreeUpgrade, kItemFireRain},
    {21, "get_freeUpgrade_bomber", PlacementReward::ItemFreeUpgrade, kItemBomber},
    {22, "get_progress_1stLine", PlacementReward::LineProgress, kFirstLine},
    {23, "get_progress_2ndLine", PlacementReward::LineProgress, kSecondLine},
    {24, "get_progress_artillery", PlacementReward::ItemProgress, kItemArtillery},
    {25, "get_progress_offlineEarn", PlacementReward::ItemProgress, kItemOfflineEarnings},
    {26, "get_progress_turret", PlacementReward::ItemProgress, kItemTurret},
    {27, "get_progress_fireRain", PlacementReward::ItemProgress, kItemFireRain},
    {28, "get_progress_bomber", PlacementReward::ItemProgress, kItemBomber},
    {29, "get_continueGame", PlacementReward::Continue, kNoTarget},
    {30, "get_X2_earnOffline", PlacementReward::EarnX2, kNoTarget},
    {31, "get_progress_artilleryAttackSpeed", PlacementReward::ItemProgress, kItemArtillerySpeed},
    {32, "get_freeUpgrade_artilleryAttackSpeed", PlacementReward::ItemFreeUpgrade, kItemArtillerySpeed},
}};

// The row of number `id`, or nullptr outside 0 to 32.
constexpr const AdPlacement* FindPlacement(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= kAdPlacements.size()) return nullptr;
    return &kAdPlacements[static_cast<std::size_t>(id)];
}

// The number of the placement that pays `reward` to `target`; kNoPlacement when none does.
constexpr int PlacementFor(PlacementReward reward, int target = kNoTarget) {
    for (const AdPlacement& p : kAdPlacements)
        if (p.reward == reward && p.target == target) return p.id;
    return kNoPlacement;
}

// The spell window asks for a spell's ad by the spell's own id.
static_assert(
    [] {
        for (const SpellRow& s : kSpellTable)
            if (PlacementFor(PlacementReward::Spell, s.id) != s.id) return false;
        return true;
    }(),
    "each spell's placement has the spell's id");

}  // namespace lh
