// The start order of the game's controllers: the pairs whose order a scene's start depends on. Lower runs
// first in every lifecycle step and in the frame; classes of equal order run in scene order, so each pair
// here must be strictly apart. A new controller placed on the wrong side of one fails by name.
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "game/game.h"

using namespace lh;

namespace {

struct RunsBefore {
    const char* first;
    const char* then;
    const char* why;
};

const RunsBefore kStartOrder[] = {
    {"EnemyGroup", "Enemy", "a group fills from untouched settings before any member's creation step"},
    // The wallet and the level come before the ones that read them.
    {"Wallet", "PlayerData", "the wallet holds the saved money before the first level step"},
    {"Wallet", "GameUI", "the game screen shows the money the wallet loaded"},
    {"Wallet", "AdsButton", "the ad bonuses pay into a loaded wallet"},
    {"Wallet", "EarnBuild", "the offline earnings pay into a loaded wallet"},
    {"Wallet", "UpgradeDetails", "the timed upgrades price against a loaded wallet"},
    {"Wallet", "Spawn", "the spawner pays kills into a loaded wallet"},
    {"PlayerData", "GameUI", "the game screen shows the level after its first step"},
    {"PlayerData", "MenuUI", "the menu reads the level and the record after the first step"},
    {"PlayerData", "Spawn", "the spawner starts from the stepped level"},
    {"PlayerData", "QuestManager", "the director starts from the stepped level"},
    // The time away before anything restores from it.
    {"TimeLastSession", "UpgradeDetails", "the timed upgrades restore their research from the time away"},
    {"TimeLastSession", "WarriorsCoreUpgrade", "the squad lines restore their research from the time away"},
    {"TimeLastSession", "EarnBuild", "the offline earnings are counted from the time away"},
    // A continued run.
    {"MenuUI", "Spawn", "a continue resumes with the menu's partners ready, and the menu cannot undo it"},
    {"Spawn", "QuestManager", "with both in one scene the spawner takes the continue key"},
    {"GameUI", "AdsButton", "the ad bonuses take their wallet from the game screen"},
    // Targets load their saved values before the upgrades that raise them.
    {"EarnBuild", "UpgradeDetails", "a finished research steps up the saved earnings, not the default"},
    {"Bomb", "UpgradeDetails", "a finished research steps up the saved bomb damage"},
    {"FireRain", "UpgradeDetails", "a finished research steps up the saved fire rain damage"},
    {"Turret", "UpgradeDetails", "a finished research steps up the saved turret"},
    {"Artillery", "UpgradeDetails", "a finished research steps up the saved artillery damage"},
    {"ArtilleryAttackTImer", "UpgradeDetails", "a finished research steps up the saved artillery interval"},
    {"TapDamage", "TapDamageOffer", "the offer prices the damage the tap attack loaded"},
};

class StartOrder : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameClasses(); }
    const ClassRegistry& registry = ClassRegistry::instance();
};

TEST_F(StartOrder, EachPairRunsInItsOrder) {
    for (const RunsBefore& pair : kStartOrder) {
        SCOPED_TRACE(std::string(pair.first) + " before " + pair.then + ": " + pair.why);
        ASSERT_NE(registry.find(pair.first), nullptr) << pair.first << " is not a registered class";
        ASSERT_NE(registry.find(pair.then), nullptr) << pair.then << " is not a registered class";
        EXPECT_LT(registry.orderOf(pair.first), registry.orderOf(pair.then))
            << pair.first << " runs at " << registry.orderOf(pair.first) << ", " << pair.then << " at "
            << registry.orderOf(pair.then);
    }
}

// The tutorial gates the buttons once every controller has set its own, so nothing runs after it.
TEST_F(StartOrder, TheTutorialRunsAfterEveryOtherClass) {
    ASSERT_NE(registry.find("Tutorial"), nullptr);
    const int tutorial = registry.orderOf("Tutorial");
    for (const ClassInfo& info : registry.all()) {
        if (info.name == "Tutorial") continue;
        EXPECT_LT(info.order, tutorial) << info.name << " runs at " << info.order
                                        << ", not before the tutorial (" << tutorial << ") that gates it";
    }
}

}  // namespace
