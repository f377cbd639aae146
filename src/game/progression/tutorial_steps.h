// The tutorial's steps as one table: per step the hint it shows, what it shows and hides, where the pointer
// goes, what it unlocks and what moves it on. Tutorial applies a row, the scene generator writes the hints
// and binds every tutorial control to the step after the one that points at it, and docs/tutorial.md lists
// the rows as the generator renders them. Plain constexpr data: the generator includes it without the game.
#pragma once

#include <array>
#include <cstddef>

namespace lh::tutorial {

// The pointer targets (Tutorial::activateButtons), by index.
enum Target : int {
    kNoTarget = -1,
    kFight = 0,  // calls the next tutorial wave
    kSquadLeft,
    kAddLeft,  // in the squad panel
    kGotIt,
    kSquadRight,
    kAddRight,  // in the squad panel, on the left one's spot
    kTower,
    kCastBomber,
    kCastSlow,
    kCastFireRain,
    kCastHeal,
    kCoins,  // shown by no step
    kFreeUpgrade,
    kResearchOk,
    kGems,  // shown by no step
    kUpgrade,
    kTargetCount
};

// The tutorial panels (Tutorial::tutorialObjects), by index; kFirstTile to kLastTile switch their images as
// a group.
enum Panel : int {
    kNoPanel = -1,
    kSquadPanel = 0,
    kSpellRow,
    kFirstTile,
    kLastTile = kFirstTile + 4,
    kClosing,
    kPanelCount
};

// The allowed buttons (Tutorial::_needButtons) a step acts on, by index.
inline constexpr int kNeedStepButton = 1;  // NEXT, shown and hidden by the steps
inline constexpr int kNeedSkip = 2;
inline constexpr int kNeedUpgrade = 16;  // usable only at a step that unlocks it
inline constexpr int kNeedCount = 17;

// Game seconds from the step that begins the end routine to the next one.
inline constexpr float kEndDelay = 7.0f;

enum class Shown : unsigned char { Keep, On, Off };

// What moves a step on, for the docs.
enum class Waits : unsigned char {
    Next,      // the step button
    Press,     // the control named in `press`
    Wave,      // the spawner, once tutorial wave `wave` is out
    EndDelay,  // the end routine
    Nothing,   // the last step
};

enum class Ending : unsigned char { None, BeginEndRoutine, Finish };

struct Step {
    const char* name;  // how the docs and tests speak of the step
    const char* hint;  // the default scene's Descriptions entry
    // Applied in this order.
    int panelOff = kNoPanel;
    int panelOn = kNoPanel;
    std::array<int, 2> hideTargets{kNoTarget, kNoTarget};
    Shown hintLabel = Shown::Keep;
    bool hidePointer = false;
    int pointer = kNoTarget;  // shown, with the pointer on it
    Shown stepButton = Shown::Keep;
    bool lightTiles = false;  // the group's own image and the second among its children switched on
    Ending ending = Ending::None;
    bool unlocksUpgrade = false;  // _needButtons[kNeedUpgrade] usable
    Waits waits = Waits::Next;
    const char* press = "";  // Waits::Press: the control and what it does
    int wave = -1;           // Waits::Wave: the tutorial wave
    const char* shows = "";  // the docs: what the player sees besides the hint
};

// The battle, with only the hint that says what to do in it: no pointer, no fight button.
constexpr Step Fight(const char* name, int wave, const char* shows) {
    return {.name = name,
            .hint = "Tap the monsters to strike them!",
            .hideTargets = {kFight, kNoTarget},
            .hintLabel = Shown::On,
            .hidePointer = true,
            .waits = Waits::Wave,
            .wave = wave,
            .shows = shows};
}
// The first step after a fight: the hint and the step button come back.
constexpr Step AfterFight(const char* name, const char* hint) {
    return {.name = name,
            .hint = hint,
            .hintLabel = Shown::On,
            .hidePointer = true,
            .stepButton = Shown::On,
            .shows = "NEXT"};
}
// The pointer on FIGHT, the step button hidden.
constexpr Step ToFight(const char* name, const char* hint, const char* press) {
    return {.name = name,
            .hint = hint,
            .pointer = kFight,
            .stepButton = Shown::Off,
            .waits = Waits::Press,
            .press = press,
            .shows = "The pointer on FIGHT"};
}
constexpr Step Talk(const char* name, const char* hint) {
    return {.name = name, .hint = hint, .shows = "NEXT"};
}

inline constexpr std::array<Step, 33> kSteps{{
    Talk("welcome", "Welcome, commander! Monsters are marching on your keep."),
    Talk("lanes", "They come down the two lanes. Stop them before they reach the gate."),
    Talk("taps", "When the monsters come, tap them to strike. Every kill pays coins."),
    Talk("defences", "Warriors guard the lanes, towers and spells do the rest."),
    Talk("ready", "Let's see you fight. Tap NEXT when you're ready."),
    ToFight("first fight", "Tap FIGHT to call the first wave.", "FIGHT: the first wave"),
    Fight("first wave", 0, "The battle: three monsters to tap"),
    AfterFight("after the first wave", "Well fought! Now some help for the lanes."),
    {.name = "left squad",
     .hint = "Tap the left lane's squad.",
     .pointer = kSquadLeft,
     .stepButton = Shown::Off,
     .waits = Waits::Press,
     .press = "SQUAD: opens the left line",
     .shows = "The pointer on SQUAD (left)"},
    {.name = "left warrior",
     .hint = "Add a warrior to the squad. This one is on the house.",
     .panelOn = kSquadPanel,
     .hideTargets = {kSquadLeft, kNoTarget},
     .pointer = kAddLeft,
     .waits = Waits::Press,
     .press = "ADD WARRIOR: a free unit on the left line",
     .shows = "The squad panel, the pointer on ADD WARRIOR"},
    {.name = "tower",
     .hint = "Now raise a mortar tower beside the lanes. Free, too.",
     .panelOff = kSquadPanel,
     .pointer = kTower,
     .waits = Waits::Press,
     .press = "TOWER: a free tower",
     .shows = "The pointer on TOWER"},
    {.name = "tower stands",
     .hint = "Your tower stands. Towers last one run: every new run, you raise them again.",
     .hideTargets = {kTower, kNoTarget},
     .pointer = kGotIt,
     .waits = Waits::Press,
     .press = "GOT IT",
     .shows = "The pointer on GOT IT"},
    {.name = "right squad",
     .hint = "The right lane needs guards as well. Tap its squad.",
     .hideTargets = {kGotIt, kNoTarget},
     .pointer = kSquadRight,
     .waits = Waits::Press,
     .press = "SQUAD: opens the right line",
     .shows = "The pointer on SQUAD (right)"},
    {.name = "right warrior",
     .hint = "Add a warrior here too.",
     .panelOn = kSquadPanel,
     .hideTargets = {kSquadRight, kNoTarget},
     .pointer = kAddRight,
     .waits = Waits::Press,
     .press = "ADD WARRIOR: a free unit on the right line",
     .shows = "The squad panel, the pointer on ADD WARRIOR"},
    {.name = "lanes guarded",
     .hint = "Both lanes are guarded. Tap GOT IT.",
     .panelOff = kSquadPanel,
     .pointer = kGotIt,
     .waits = Waits::Press,
     .press = "GOT IT",
     .shows = "The pointer on GOT IT"},
    {.name = "second fight",
     .hint = "Here comes a tougher wave. Tap FIGHT!",
     .hideTargets = {kGotIt, kNoTarget},
     .pointer = kFight,
     .waits = Waits::Press,
     .press = "FIGHT: the second wave",
     .shows = "The pointer on FIGHT"},
    Fight("second wave", 1, "The battle"),
    AfterFight("after the second wave",
               "They hit harder every wave. Spells turn a fight around: try them now!"),
    {.name = "bomber",
     .hint = "Tap the bomber: bombs rain on the lanes.",
     .pointer = kCastBomber,
     .stepButton = Shown::Off,
     .waits = Waits::Press,
     .press = "the bomber: cast on its free charge",
     .shows = "The pointer on the bomber"},
    {.name = "frost",
     .hint = "Tap the frost: every monster slows down.",
     .hideTargets = {kCastBomber, kNoTarget},
     .pointer = kCastSlow,
     .waits = Waits::Press,
     .press = "the frost: cast",
     .shows = "The pointer on the frost"},
    {.name = "fire rain",
     .hint = "Tap the fire rain: it burns what it hits.",
     .hideTargets = {kCastSlow, kNoTarget},
     .pointer = kCastFireRain,
     .waits = Waits::Press,
     .press = "the fire rain: cast",
     .shows = "The pointer on the fire rain"},
    {.name = "heal",
     .hint = "Tap the heal: your warriors stand up again.",
     .hideTargets = {kCastFireRain, kNoTarget},
     .pointer = kCastHeal,
     .waits = Waits::Press,
     .press = "the heal: cast",
     .shows = "The pointer on the heal"},
    {.name = "spell row",
     .hint = "Each spell comes with one free charge. After that, coins or a video.",
     .panelOn = kSpellRow,
     .hideTargets = {kCastHeal, kNoTarget},
     .hidePointer = true,
     .stepButton = Shown::On,
     .shows = "The empty spell row, NEXT"},
    {.name = "spell bar",
     .hint = "Your spell bar. Tap a spell to pick it out, then NEXT.",
     .lightTiles = true,
     .shows = "The five spells light up; a tap on one picks it out (`DisableSpells`)"},
    ToFight("third fight", "The last wave is the strongest. Tap FIGHT!", "FIGHT: the third wave"),
    Fight("third wave", 2, "The battle"),
    {.name = "upgrade",
     .hint = "Between waves, make your army stronger. Tap the upgrade button.",
     .hintLabel = Shown::On,
     .pointer = kUpgrade,
     .unlocksUpgrade = true,
     .waits = Waits::Press,
     .press = "the upgrade button",
     .shows = "The pointer on the upgrade button, usable at this step only (`_needButtons[16]`)"},
    {.name = "free upgrade",
     .hint = "Upgrades are permanent. Take this one for free.",
     .pointer = kFreeUpgrade,
     .waits = Waits::Press,
     .press = "the card: a free turret-guns research",
     .shows = "The pointer on the TURRET GUNS card"},
    {.name = "research",
     .hint = "Research runs in real time, even while you're away. Tap OK.",
     .hideTargets = {kFreeUpgrade, kNoTarget},
     .pointer = kResearchOk,
     .waits = Waits::Press,
     .press = "OK",
     .shows = "The pointer on OK"},
    {.name = "last monsters",
     .hint = "",
     .hideTargets = {kResearchOk, kFight},
     .hintLabel = Shown::Off,
     .hidePointer = true,
     .ending = Ending::BeginEndRoutine,
     .waits = Waits::EndDelay,
     .shows = "The battle alone"},
    {.name = "victory",
     .hint = "The keep holds! You're ready, commander.",
     .panelOff = kSpellRow,
     .panelOn = kClosing,
     .hintLabel = Shown::On,
     .stepButton = Shown::On,
     .shows = "The VICTORY panel, NEXT"},
    {.name = "war chest",
     .hint = "Your war chest of coins and gems is waiting.",
     .panelOff = kClosing,
     .shows = "NEXT"},
    {.name = "menu",
     .hint = "",
     .ending = Ending::Finish,
     .waits = Waits::Nothing,
     .shows = "(the scene reloads on the menu, with the starting money and gems)"},
}};

inline constexpr int kLastStep = static_cast<int>(kSteps.size()) - 1;
inline constexpr Step kNoStep{.name = "", .hint = "", .waits = Waits::Nothing};

// The row of `step`; a step outside the table does nothing.
constexpr const Step& StepAt(int step) {
    return step >= 0 && step <= kLastStep ? kSteps[static_cast<size_t>(step)] : kNoStep;
}

// The first step whose pointer shows `target`, or -1: a press on that target moves on to the step after it.
constexpr int StepPointingAt(int target) {
    for (int s = 0; s <= kLastStep; ++s)
        if (kSteps[static_cast<size_t>(s)].pointer == target) return s;
    return -1;
}

}  // namespace lh::tutorial
