#include "scenegen/tutorial.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/battle/spawn_tuning.h"
#include "game/progression/tutorial_steps.h"

namespace lh::scenegen {

namespace {

using namespace tutorial;

// ---- the palette ----
constexpr Colour kAmber{0.78, 0.46, 0.14, 1};
constexpr Colour kHint{0.05, 0.07, 0.12, 0.86};
constexpr Colour kCard{0.16, 0.2, 0.3, 0.97};
constexpr Colour kSkip{0.3, 0.33, 0.42, 0.9};

// ---- paths ----
const std::string kScreen = "Canvas/TutorialScreen";
const std::string kSpellBar = "Canvas/GameScreen/SpellBar";
const std::string kDailyClose = "Canvas/DailyBonusWindow/Window/Panel/Close";
const std::string kShop0Close = "Canvas/GameScreen/GemShop/Panel/CloseButton";
const std::string kLines = "Defenders/AddWarriors";
const std::string kTowers = "Defenders/Artillery";
const std::string kFreeUpgradePath = "Progression/Upgrades/TurretGuns";

// ---- the layout, reference pixels of the 1080x2340 portrait screen ----
// The hint sits at the top, under the skip button; every control the pointer shows is below it, so the
// hint never covers what the pointer points at.
constexpr double kHintY = 330, kHintW = 980, kHintH = 260;
constexpr double kStepButtonY = -480;  // NEXT and FIGHT, from the bottom, above the spell row
constexpr double kSpellRowY = -200;
constexpr double kSideX = 200;   // lane squads and the tower spot, from the screen's sides
constexpr double kSquadY = 220;  // from the middle
constexpr double kTowerY = 520;

json Bind(const std::string& call, const json& arg = nullptr, const std::string& target = "") {
    json b{{"call", call}};
    if (!arg.is_null()) b["arg"] = arg;
    if (!target.empty()) b["target"] = target;
    return b;
}
// A press on `target` moves on from the step that points at it.
json StepAfter(int target) {
    const int step = StepPointingAt(target);
    if (step < 0) throw std::logic_error("the tutorial: no step points at target " + std::to_string(target));
    return Bind("Tutorial.NextTutorialWithId", step + 1);
}

json Hidden(json o) {
    SetActive(o, false);
    return o;
}

json Picture(const std::string& name, json rect, const std::string& sprite, const Colour& c = kWhite) {
    json o = Widget(name, std::move(rect));
    AddImage(o, sprite, c, false);
    return o;
}

json StepButton(const std::string& name, json rect, const std::string& caption, const Colour& colour,
                json bindings, int fontSize = 56) {
    json o = Widget(name, std::move(rect));
    AddImage(o, "button", colour);
    AddComponent(o, "Button", json{{"onClick", std::move(bindings)}});
    AddChild(o, Label("Caption", Fill(), caption, fontSize));
    return o;
}

json IconStepButton(const std::string& name, json rect, const std::string& sprite, const Colour& colour,
                    json bindings) {
    json o = Widget(name, std::move(rect));
    AddImage(o, sprite, colour);
    AddComponent(o, "Button", json{{"onClick", std::move(bindings)}});
    return o;
}

int SpellPrice(const json& objects, const std::string& spell) {
    const json& b = NeedPath(objects, kSpellBar + "/" + spell, "the tutorial's spells");
    for (const json& c : b["components"])
        if (c["class"] == "ButtonInfo") return c["fields"]["price"].get<int>();
    throw std::runtime_error("the tutorial's spells: " + spell + " has no price");
}

// The squad panel: a free warrior for the lane the player opened. The two add buttons lie on one spot; the
// right lane's shows only from the step that points at it, over the left lane's.
json squadPanel() {
    json panel = Hidden(Widget("SquadPanel", At(0.5, 1, 0, -820, 900, 380)));
    AddImage(panel, "window", kCard);
    AddChild(panel, Label("Title", At(0.5, 0, 0, 70, 800, 80), "SQUAD", 60, kGold));
    const json add = At(0.5, 0.5, 0, 50, 620, 160);
    AddChild(panel,
             Hidden(StepButton("AddLeft", add, "ADD WARRIOR  FREE", kGreen,
                               json::array({Bind("AddWarriors.AdsAddUnit"), StepAfter(kAddLeft)}), 50)));
    AddChild(panel,
             Hidden(StepButton("AddRight", add, "ADD WARRIOR  FREE", kGreen,
                               json::array({Bind("AddWarriors.AdsAddUnit"), StepAfter(kAddRight)}), 50)));
    return panel;
}

// The spell row: five slots, each a button on a dark plate holding its tile (the group panels, kFirstTile
// to kLastTile). A tile's plate and icon stay dark until a step lights them; a tap on a slot picks its tile
// out.
constexpr std::array<const char*, kLastTile - kFirstTile + 1> kTileSprites{"heal", "turret", "bomber", "slow",
                                                                           "firerain"};
constexpr Colour kSlot{0.1, 0.12, 0.18, 0.8};
json spellRow() {
    json row = Hidden(Widget("SpellRow", At(0.5, 1, 0, kSpellRowY, 1020, 200)));
    for (size_t i = 0; i < kTileSprites.size(); ++i) {
        const int id = static_cast<int>(i) + kFirstTile;
        json slot = Widget(std::string("Slot") + std::to_string(i),
                           At(0.5, 0.5, (static_cast<double>(i) - 2) * 200, 0, 170, 170));
        AddImage(slot, "tile", kSlot);
        AddComponent(slot, "Button", json{{"onClick", json::array({Bind("Tutorial.DisableSpells", id)})}});
        json tile = Widget("Tile", Fill());
        AddComponent(tile, "Image",
                     json{{"sprite", "tile"}, {"color", ColourJson(kCard)}, {"raycastTarget", false}});
        tile["components"].back()["enabled"] = false;
        json icon = Widget("Icon", At(0.5, 0.5, 0, 0, 120, 120));
        AddComponent(
            icon, "Image",
            json{{"sprite", kTileSprites[i]}, {"color", ColourJson(kWhite)}, {"raycastTarget", false}});
        icon["components"].back()["enabled"] = false;
        AddChild(tile, std::move(icon));
        AddChild(slot, std::move(tile));
        AddChild(row, std::move(slot));
    }
    return row;
}

}  // namespace

void AddTutorial(json& objects) {
    json& screen = NeedPath(objects, kScreen, "the tutorial");
    NeedPath(objects, kDailyClose, "the tutorial");
    NeedPath(objects, kShop0Close, "the tutorial");
    NeedPath(objects, kLines, "the tutorial");
    NeedPath(objects, kTowers, "the tutorial");
    NeedPath(objects, kFreeUpgradePath, "the tutorial");
    const std::string s = kScreen + "/";

    // The pointer targets, in their index order. Each is hidden until a step points at it.
    struct Placed {
        std::string path;  // under the tutorial screen
        json object;
    };
    std::vector<Placed> targets;
    // Each target is added as the one of index `k`.
    auto place = [&](int k, const std::string& path, json o) {
        if (k != static_cast<int>(targets.size()))
            throw std::logic_error("the tutorial: target " + path + " out of its place");
        targets.push_back({path, std::move(o)});
    };
    auto target = [&](int k, const std::string& path, json o) { place(k, path, Hidden(std::move(o))); };
    auto panelTarget = [&](int k, const std::string& path) { place(k, path, json()); };
    // FIGHT calls the next tutorial wave; the fight steps hide it.
    target(kFight, "Fight",
           StepButton("Fight", At(0.5, 1, 0, kStepButtonY, 560, 180), "FIGHT", kGreen,
                      json::array({Bind("Spawn.StartTutorialWave"), Bind("Tutorial.NextButton")}), 72));
    target(kSquadLeft, "SquadLeft",
           StepButton(
               "SquadLeft", At(0, 0.5, kSideX, kSquadY, 320, 140), "SQUAD", kBlue,
               json::array({Bind("AddWarriors.ActivateWarriorButtonsWrapper", 0), StepAfter(kSquadLeft)})));
    panelTarget(kAddLeft, "SquadPanel/AddLeft");  // inside the squad panel
    target(kGotIt, "GotIt",
           StepButton("GotIt", At(0.5, 1, 0, kStepButtonY, 480, 160), "GOT IT", kGreen,
                      json::array({Bind("Tutorial.NextButton")})));
    target(kSquadRight, "SquadRight",
           StepButton(
               "SquadRight", At(1, 0.5, -kSideX, kSquadY, 320, 140), "SQUAD", kBlue,
               json::array({Bind("AddWarriors.ActivateWarriorButtonsWrapper", 1), StepAfter(kSquadRight)})));
    panelTarget(kAddRight, "SquadPanel/AddRight");
    target(kTower, "Tower",
           StepButton("Tower", At(0, 0.5, kSideX, kTowerY, 320, 140), "TOWER  FREE", kAmber,
                      json::array({Bind("AddTowers.AdsAddTower"), StepAfter(kTower)}), 46));
    const std::array<std::pair<const char*, const char*>, 4> spells{
        {{"Bomber", "UseBomber"}, {"Slow", "UseSlow"}, {"FireRain", "UseMeteor"}, {"Heal", "UseHeal"}}};
    for (size_t i = 0; i < spells.size(); ++i) {  // across the bottom
        const std::string name = std::string("Cast") + spells[i].first;
        const int price = SpellPrice(objects, spells[i].first);
        std::string sprite = spells[i].first;
        for (char& c : sprite) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int k = kCastBomber + static_cast<int>(i);
        target(
            k, name,
            IconStepButton(
                name, At(0.5, 1, (static_cast<double>(i) - 1.5) * 220, kSpellRowY, 180, 180), sprite, kBlue,
                json::array({Bind(std::string("SpellsWrapper.") + spells[i].second, price), StepAfter(k)})));
    }
    // The money the tutorial's end pays shows here (no step points at it).
    json coins = Widget("Coins", At(0, 0, 200, 110, 260, 90));
    AddImage(coins, "coin", kWhite, false);
    target(kCoins, "Coins", std::move(coins));
    target(kFreeUpgrade, "FreeUpgrade",
           StepButton("FreeUpgrade", At(0.5, 0.5, 0, 150, 820, 220), "TURRET GUNS  +40  FREE", kGreen,
                      json::array({Bind("UpgradeDetails.AdsUpgrade", nullptr, kFreeUpgradePath),
                                   StepAfter(kFreeUpgrade)}),
                      52));
    target(kResearchOk, "ResearchOk",
           StepButton("ResearchOk", At(0.5, 0.5, 0, 150, 480, 160), "OK", kGreen,
                      json::array({StepAfter(kResearchOk)}), 60));
    // The gems beside the coins (no step points at them).
    json gems = Widget("Gems", At(0, 0, 460, 110, 200, 90));
    AddImage(gems, "gem", kWhite, false);
    target(kGems, "Gems", std::move(gems));
    // The upgrade button on the right edge, where the game screen has its own.
    target(kUpgrade, "Upgrade",
           IconStepButton("Upgrade", At(1, 0, -100, 620, 140, 140), "upgrade", kGreen,
                          json::array({StepAfter(kUpgrade)})));
    if (targets.size() != kTargetCount) throw std::logic_error("the tutorial: a target is missing");

    // The screen, in drawing order: the panels, the targets, the hint, the step buttons, the pointer last.
    AddChild(screen, squadPanel());
    for (Placed& t : targets)
        if (!t.object.is_null()) AddChild(screen, std::move(t.object));
    AddChild(screen, spellRow());
    json closing = Hidden(Widget("Closing", At(0.5, 0.5, 0, 0, 900, 520)));
    AddImage(closing, "window", kCard);
    AddChild(closing, Picture("Star", At(0.5, 0.5, 0, -80, 200, 200), "star", kGold));
    AddChild(closing, Label("Title", At(0.5, 0.5, 0, 110, 800, 110), "VICTORY", 90, kGold));
    AddChild(screen, std::move(closing));
    json hint = Label("Hint", At(0.5, 0, 0, kHintY, kHintW, kHintH), kSteps[0].hint, 54);
    AddComponent(hint, "Image",
                 json{{"sprite", "panel"}, {"color", ColourJson(kHint)}, {"raycastTarget", false}});
    AddChild(screen, std::move(hint));
    // NEXT carries a pointer of its own, so the talking steps lead the eye as the pointing ones do.
    json next = StepButton("Next", At(0.5, 1, 0, kStepButtonY, 480, 160), "NEXT", kBlue,
                           json::array({Bind("Tutorial.NextButton")}), 60);
    json nextPointer = Widget("Pointer", json{{"anchorMin", Flat(0.78, 0.55)},
                                              {"anchorMax", Flat(0.78, 0.55)},
                                              {"pivot", Flat(0.3, 0.05)},
                                              {"anchoredPosition", Flat(0, 0)},
                                              {"sizeDelta", Flat(150, 150)}});
    AddComponent(nextPointer, "Image",
                 json{{"sprite", "pointer"}, {"color", ColourJson(kWhite)}, {"raycastTarget", false}});
    AddChild(next, std::move(nextPointer));
    AddChild(screen, std::move(next));
    AddChild(screen, StepButton("Skip", At(1, 0, -150, 110, 220, 96), "SKIP", kSkip,
                                json::array({Bind("Tutorial.SkipTutorial")}), 44));
    // The tip of the hand is the pivot: it lands on the middle of the target, the hand hangs below it.
    json pointer = Hidden(Widget("Pointer", json{{"anchorMin", Flat(0, 0)},
                                                 {"anchorMax", Flat(0, 0)},
                                                 {"pivot", Flat(0.3, 0.05)},
                                                 {"anchoredPosition", Flat(540, 1170)},
                                                 {"sizeDelta", Flat(190, 190)}}));
    AddComponent(pointer, "Image",
                 json{{"sprite", "pointer"}, {"color", ColourJson(kWhite)}, {"raycastTarget", false}});
    AddChild(screen, std::move(pointer));
    AddComponent(screen, "Animator", json{{"integers", json::array({json{{"name", "id"}, {"value", 0}}})}});

    std::vector<std::string> targetPaths;
    for (const Placed& t : targets) targetPaths.push_back(s + t.path);
    // The allowed buttons: FIGHT, NEXT and SKIP first, then every other target a step points at but the
    // upgrade button, which has a place of its own because only its step frees it.
    static_assert(kNeedStepButton == 1 && kNeedSkip == 2);
    std::vector<std::string> need{targetPaths[kFight], s + "Next", s + "Skip"};
    for (int k = 0; k < kTargetCount; ++k)
        if (k != kFight && k != kUpgrade && StepPointingAt(k) >= 0)
            need.push_back(targetPaths[static_cast<size_t>(k)]);
    need.push_back(kDailyClose);  // day 0's reward is paid on closing
    if (need.size() != kNeedUpgrade)
        throw std::logic_error("the tutorial: the upgrade button out of its place");
    need.push_back(targetPaths[kUpgrade]);
    need.push_back(kShop0Close);
    for (size_t i = 0; i < kTileSprites.size(); ++i) need.push_back(s + "SpellRow/Slot" + std::to_string(i));

    static_assert(kSquadPanel == 0 && kSpellRow == 1 && kFirstTile == 2 && kClosing == kLastTile + 1);
    std::vector<std::string> panels{s + "SquadPanel", s + "SpellRow"};
    for (size_t i = 0; i < kTileSprites.size(); ++i)
        panels.push_back(s + "SpellRow/Slot" + std::to_string(i) + "/Tile");
    panels.push_back(s + "Closing");
    std::vector<std::string> hints;
    for (const tutorial::Step& step : kSteps) hints.push_back(step.hint);

    json tutorial = Object("Tutorial");
    AddComponent(tutorial, "Tutorial",
                 json{{"_skipButton", s + "Skip"},
                      {"pointerImage", s + "Pointer"},
                      {"activateButtons", PathList(targetPaths)},
                      {"tutorialObjects", PathList(panels)},
                      {"_textDesc", s + "Hint"},
                      {"coverWindow", "Canvas/DailyBonusWindow/Window"},
                      {"Descriptions", json(hints)},
                      {"tutorialAnimation", kScreen},
                      {"_needButtons", PathList(need)}});
    objects.push_back(std::move(tutorial));

    json& spawn = NeedPath(objects, "Spawn", "the tutorial");
    for (json& c : spawn["components"])
        if (c["class"] == "Spawn") c["fields"]["_tutorial"] = "Tutorial";
}

namespace {

std::string Ordinal(int n) {
    constexpr std::array<const char*, 6> kWords{"first", "second", "third", "fourth", "fifth", "sixth"};
    return n >= 0 && n < static_cast<int>(kWords.size()) ? kWords[static_cast<size_t>(n)]
                                                         : std::to_string(n + 1);
}

std::string Seconds(float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(s));
    return text;
}

std::string Advance(const tutorial::Step& step) {
    switch (step.waits) {
        case Waits::Next:
            return "NEXT";
        case Waits::Press:
            return step.press;
        case Waits::Wave:
            return "the " + Ordinal(step.wave) + " wave, " + Seconds(spawning::TutorialWaveDelay(step.wave)) +
                   " after its " + Ordinal(spawning::kTutorialWaveSize - 1) + " monster";
        case Waits::EndDelay:
            return Seconds(kEndDelay) + " of game time";
        case Waits::Nothing:
            break;
    }
    return "\u2014";
}

}  // namespace

std::string TutorialStepTable() {
    std::string out = "| step | what the player sees | what advances it |\n|---|---|---|\n";
    for (int i = 0; i <= kLastStep; ++i) {
        const tutorial::Step& step = kSteps[static_cast<size_t>(i)];
        std::string sees = step.hint[0] ? "\"" + std::string(step.hint) + "\"" : "";
        if (step.shows[0]) sees += (sees.empty() ? "" : " ") + std::string(step.shows);
        out += "| " + std::to_string(i) + " | " + sees + " | " + Advance(step) + " |\n";
    }
    return out;
}

}  // namespace lh::scenegen
