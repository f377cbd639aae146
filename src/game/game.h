// The game's classes: one registration point for every component class of every subsystem, and the one
// execution-order table that fixes which controllers run their steps first.
//
// The game's folders stand in one order, and a file may include only its own folder and the folders before
// it:  state < shared < analytics < battle < defenders < powers < progression < ads < screens.
// A lower subsystem tells a higher one through an event or an interface that the lower one (or shared)
// owns and the higher one implements (the battle's Warrior, DefeatScreen, RunStarter and TutorialSteps, the
// turret's TurretSpell, the research's ResearchNotice, the shop windows' ShopWindows, the ad broker's
// RewardedAds). No call by name remains between the game's classes.
#pragma once

namespace lh {

// Registers every game and platform component class and the execution order. Safe to call more than once.
void RegisterGameClasses();

}  // namespace lh
