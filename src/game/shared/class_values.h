// Class-wide values one controller owns and other subsystems read or raise. They live here so the readers
// need not include their owners; each owner names its values as its own members (MenuUI::IsGame, ...) and
// keeps describing and resetting them, so scripts and dumps see them under the owner's name. Like every
// class-wide value they outlive scene loads and are reset only by a new app run.
#pragma once

namespace lh {

struct ClassValues {
    // MenuUI::IsGame: a run is active; read by the guns and the level-table director.
    static inline bool IsGame = false;
    // AdsButton::TimeScaleValue: the game speed outside pauses (1, or 2 with the speed bonus).
    static inline float TimeScaleValue = 1.0f;
    // AdsButton::MoneyBonusX: money paid per kill (1, or 3 with the money bonus); read by enemies.
    static inline int MoneyBonusX = 1;
    // WindowsUI::Isopen: the upgrade window is open; the ad bonus clocks stand still meanwhile.
    static inline bool Isopen = false;
    // GameUI::countUnit: enemies killed in the current scene; raised by every counted death.
    static inline int countUnit = 0;
};

}  // namespace lh
