// The placement and spell tables themselves: every number has its row, names and rewards are each taken
// once, and every target is one its reward can reach. What each placement pays in the real scene is the
// broker's placement test.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>

#include "game/ads/ad_placements.h"
#include "game/powers/spell_table.h"

namespace lh {
namespace {

TEST(AdPlacementTable, EveryNumberFromZeroTo32IsItsOwnRowAndNothingOutsideHasOne) {
    for (size_t i = 0; i < kAdPlacements.size(); ++i) {
        EXPECT_EQ(kAdPlacements[i].id, static_cast<int>(i));
        EXPECT_EQ(FindPlacement(static_cast<int>(i)), &kAdPlacements[i]);
    }
    EXPECT_EQ(kAdPlacements.size(), 33u);
    for (int id : {-1, 33, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(FindPlacement(id), nullptr) << id;
}

TEST(AdPlacementTable, TheTwentyNineNamedRowsEachPayTheirOwnRewardAndTheHolesPayNothing) {
    std::set<std::string_view> names;
    std::set<std::pair<PlacementReward, int>> rewards;
    for (const AdPlacement& p : kAdPlacements) {
        SCOPED_TRACE(p.id);
        // A name without a reward would be reported as watched while paying nothing, and the reverse pays
        // without a report.
        EXPECT_EQ(p.name.empty(), p.reward == PlacementReward::None);
        if (p.name.empty()) continue;
        EXPECT_TRUE(p.name.starts_with("get_")) << p.name;
        EXPECT_TRUE(names.insert(p.name).second) << "name taken twice: " << p.name;
        EXPECT_TRUE(rewards.insert({p.reward, p.target}).second) << "reward and target taken twice";
    }
    EXPECT_EQ(names.size(), 29u);
    for (int id = 5; id <= 8; ++id) EXPECT_TRUE(kAdPlacements[static_cast<size_t>(id)].name.empty()) << id;
    EXPECT_EQ(PlacementFor(PlacementReward::ItemProgress, kItemCount), kNoPlacement);
}

TEST(AdPlacementTable, EachTargetIsOneItsRewardCanReach) {
    for (const AdPlacement& p : kAdPlacements) {
        SCOPED_TRACE(p.id);
        switch (p.reward) {
            case PlacementReward::Spell:
                EXPECT_NE(FindSpell(p.target), nullptr);
                break;
            case PlacementReward::Bonus:
                EXPECT_TRUE(p.target == kBonusTime || p.target == kBonusMoney);
                break;
            case PlacementReward::LineFreeUpgrade:
            case PlacementReward::LineProgress:
                EXPECT_TRUE(p.target == kFirstLine || p.target == kSecondLine);
                break;
            case PlacementReward::ItemFreeUpgrade:
            case PlacementReward::ItemProgress:
                EXPECT_GE(p.target, 0);
                EXPECT_LT(p.target, kItemCount);
                break;
            default:
                EXPECT_EQ(p.target, kNoTarget);
        }
    }
    // Every squad line and timed upgrade has both its free upgrade and its speed-up.
    for (PlacementReward r : {PlacementReward::LineFreeUpgrade, PlacementReward::LineProgress})
        for (int line : {kFirstLine, kSecondLine}) EXPECT_NE(PlacementFor(r, line), kNoPlacement) << line;
    for (PlacementReward r : {PlacementReward::ItemFreeUpgrade, PlacementReward::ItemProgress})
        for (int item = 0; item < kItemCount; ++item) EXPECT_NE(PlacementFor(r, item), kNoPlacement) << item;
}

TEST(SpellTable, FiveSpellsEachAtItsIdWithANameOfItsOwn) {
    std::set<std::string_view> names;
    for (size_t i = 0; i < kSpellTable.size(); ++i) {
        EXPECT_EQ(kSpellTable[i].id, static_cast<int>(i));
        EXPECT_EQ(FindSpell(static_cast<int>(i)), &kSpellTable[i]);
        EXPECT_TRUE(names.insert(kSpellTable[i].name).second) << kSpellTable[i].name;
    }
    EXPECT_EQ(kSpellTable.size(), 5u);
    for (int id : {-1, 5, 8}) EXPECT_EQ(FindSpell(id), nullptr) << id;
}

}  // namespace
}  // namespace lh
