// Every key of the saved-state store, in one place, letter for letter as the save file holds them.
// Composite keys are a prefix followed by an instance number in decimal: Key(kCurrentLevel, 1) ==
// "currentLevel1".
#pragma once

#include <string>
#include <string_view>

namespace lh::keys {

// Economy and level
inline constexpr std::string_view kMoney = "_money";
inline constexpr std::string_view kGems = "_gems";
inline constexpr std::string_view kRecordLevel = "recordLevel";

// Continue hand-over, consumed by the next scene
inline constexpr std::string_view kWaveLevelContinue = "_waveLevelContinue";
inline constexpr std::string_view kNextLevelCounter = "_nextLevelCounter";
inline constexpr std::string_view kTempLevel = "tempLevel";
inline constexpr std::string_view kCounterWarriorEnable = "counterWarriorEnable";  // + squad line id

// Screens and first start
inline constexpr std::string_view kGameCounter = "gameCouner";
inline constexpr std::string_view kSoundCheck = "_soundCheck";
inline constexpr std::string_view kFirstStart = "firstStart";
inline constexpr std::string_view kTutorialUI = "TutorialUI";

// The settings window. Keys of this game's own, beside the ones above; a missing or unreadable value
// reads as the default in brackets.
inline constexpr std::string_view kSettingsMusicVolume = "settingsMusicVolume";      // float 0..1 (1)
inline constexpr std::string_view kSettingsEffectsVolume = "settingsEffectsVolume";  // float 0..1 (1)
inline constexpr std::string_view kSettingsFrameCap = "settingsFrameCap";            // int 30, 60 or 120 (60)
inline constexpr std::string_view kSettingsVibrationOff = "settingsVibrationOff";  // int, 1 when off (0: on)
inline constexpr std::string_view kSettingsGemsAskOff =
    "settingsGemsAskOff";  // int, 1: large gem spends pay unasked

// Time-based rewards
inline constexpr std::string_view kLastSession = "LastSession";
inline constexpr std::string_view kPlayDate = "PlayDate";
inline constexpr std::string_view kBonusDay = "_bonusDay";
inline constexpr std::string_view kEarnLevel = "earnLevel";

// Weapon strengths
inline constexpr std::string_view kTapDamageValue = "TapDamageValue";
inline constexpr std::string_view kBombDamage = "BombDamage";
inline constexpr std::string_view kFireRainDamage = "FireRainDamage";
inline constexpr std::string_view kTurretDamage = "_turretDamage";
inline constexpr std::string_view kTurretAttackTimer = "_turretAttackTimer";
inline constexpr std::string_view kArtilleryDamage = "_artilleryDamage";
inline constexpr std::string_view kArtilleryAttackTimer = "attackTImer";

// Per timed upgrade (+ Id)
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kIsProcess = "_isprocess";
inline constexpr std::string_view kTimer = "timer";
inline constexpr std::string_view kSaveUpgradeCurrentTimer = "_saveUpgradeCurrentTimer";

// Per squad line (+ id)
inline constexpr std::string_view kCurrentLevel = "currentLevel";
inline constexpr std::string_view kHealthLevel = "HealthLevel";
inline constexpr std::string_view kCycleCounter = "cycleCounter";
inline constexpr std::string_view kUnitArmor = "_unitArmor";
inline constexpr std::string_view kCounter = "counter";
inline constexpr std::string_view kIsProcessWarrior = "_isprocessWarrior";
inline constexpr std::string_view kTimerWarior = "timerWarior";
inline constexpr std::string_view kSaveCurrentTimer = "_saveCurrentTimer";

// Per warrior and per spell (+ id)
inline constexpr std::string_view kWarriorLevel = "warriorLevel";
inline constexpr std::string_view kSpellQty = "spellQty";
inline constexpr std::string_view kSecondTapHints =
    "secondTapHints";  // + 0 turret spots, 1 bombs: times shown

// A composite key: the prefix immediately followed by the instance number in decimal.
inline std::string Key(std::string_view prefix, int id) {
    std::string k(prefix);
    k += std::to_string(id);
    return k;
}

}  // namespace lh::keys
