#include "scenegen/tutorial.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace lh::scenegen {

namespace {

// ---- the hint of every step, 0 to 32: short, and saying what the pointer shows ----
constexpr std::array<const char*, 33> kHints{{
    "Welcome, commander! Monsters are marching on your keep.",  // 0
    "They come down the two lanes. Stop them before they reach the gate.",
    "Tap a monster to strike it. Every kill pays coins.",
    "Warriors guard the lanes, towers and spells do the rest.",
    "Let's see you fight. Ready?",
    "Tap FIGHT to call the first wave.",  // 5
    "",                                   // 6: the first wave
    "Well fought! Now some help for the lanes.",
    "Tap the left lane's squad.",
    "Add a warrior to the squad. This one is on the house.",
    "Now raise a mortar tower beside the lanes. Free, too.",  // 10
    "Your tower stands. Its mortar opens fire once training is over.",
    "The right lane needs guards as well. Tap its squad.",
    "Add a warrior here too.",
    "Both lanes are guarded. Tap GOT IT.",
    "Here comes a tougher wave. Tap FIGHT!",  // 15
    "",                                       // 16: the second wave
    "They hit harder every wave. Spells turn a fight around.",
    "Tap the bomber: bombs rain on the lanes.",
    "Tap the frost: every monster slows down.",
    "Tap the fire rain: it burns what it hits.",  // 20
    "Tap the heal: your warriors stand up again.",
    "Each spell comes with one free charge. After that, coins or a video.",
    "Your spell bar. Tap a spell to pick it out, then NEXT.",
    "The last wave is the strongest. Tap FIGHT!",
    "",  // 25: the third wave
    "Between waves, make your army stronger. Tap the upgrade button.",
    "Upgrades are permanent. Take this one for free.",
    "Research runs in real time, even while you're away. Tap OK.",
    "",                                          // 29: the last monsters
    "The keep holds! You're ready, commander.",  // 30
    "Your war chest of coins and gems is waiting.",
    "",  // 32: the menu
}};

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
const std::string kFreeUpgrade = "Progression/Upgrades/TurretGuns";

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
json Step(int step) {
    return Bind("Tutorial.NextTutorialWithId", step);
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

// The squad panel (tutorial panel 0): a free warrior for the lane the player opened. The two add buttons
// lie on one spot; the right lane's (target 5) shows only from step 13, over the left lane's.
json squadPanel() {
    json panel = Hidden(Widget("SquadPanel", At(0.5, 1, 0, -820, 900, 380)));
    AddImage(panel, "window", kCard);
    AddChild(panel, Label("Title", At(0.5, 0, 0, 70, 800, 80), "SQUAD", 60, kGold));
    const json add = At(0.5, 0.5, 0, 50, 620, 160);
    AddChild(panel, Hidden(StepButton("AddLeft", add, "ADD WARRIOR  FREE", kGreen,
                                      json::array({Bind("AddWarriors.AdsAddUnit"), Step(10)}), 50)));
    AddChild(panel, Hidden(StepButton("AddRight", add, "ADD WARRIOR  FREE", kGreen,
                                      json::array({Bind("AddWarriors.AdsAddUnit"), Step(14)}), 50)));
    return panel;
}

// The spell row (tutorial panel 1): five slots, each a button on a dark plate holding its tile (panels 2
// to 6). A tile's plate and icon stay dark until step 23 lights them; a tap on a slot picks its tile out.
const std::array<const char*, 5> kTileSprites{"heal", "turret", "bomber", "slow", "firerain"};
constexpr Colour kSlot{0.1, 0.12, 0.18, 0.8};
json spellRow() {
    json row = Hidden(Widget("SpellRow", At(0.5, 1, 0, kSpellRowY, 1020, 200)));
    for (size_t i = 0; i < kTileSprites.size(); ++i) {
        const int id = static_cast<int>(i) + 2;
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
    NeedPath(objects, kFreeUpgrade, "the tutorial");
    const std::string s = kScreen + "/";

    // The pointer targets, in their index order. Each is hidden until a step points at it.
    struct Target {
        std::string path;  // under the tutorial screen
        json object;
    };
    std::vector<Target> targets;
    auto target = [&](const std::string& path, json o) { targets.push_back({path, Hidden(std::move(o))}); };
    auto panelTarget = [&](const std::string& path) { targets.push_back({path, json()}); };
    // 0: FIGHT calls the next tutorial wave; the fight steps hide it.
    target("Fight",
           StepButton("Fight", At(0.5, 1, 0, kStepButtonY, 560, 180), "FIGHT", kGreen,
                      json::array({Bind("Spawn.StartTutorialWave"), Bind("Tutorial.NextButton")}), 72));
    target("SquadLeft",
           StepButton("SquadLeft", At(0, 0.5, kSideX, kSquadY, 320, 140), "SQUAD", kBlue,
                      json::array({Bind("AddWarriors.ActivateWarriorButtonsWrapper", 0), Step(9)})));
    panelTarget("SquadPanel/AddLeft");  // 2: inside the squad panel
    target("GotIt", StepButton("GotIt", At(0.5, 1, 0, kStepButtonY, 480, 160), "GOT IT", kGreen,
                               json::array({Bind("Tutorial.NextButton")})));
    target("SquadRight",
           StepButton("SquadRight", At(1, 0.5, -kSideX, kSquadY, 320, 140), "SQUAD", kBlue,
                      json::array({Bind("AddWarriors.ActivateWarriorButtonsWrapper", 1), Step(13)})));
    panelTarget("SquadPanel/AddRight");  // 5
    target("Tower", StepButton("Tower", At(0, 0.5, kSideX, kTowerY, 320, 140), "TOWER  FREE", kAmber,
                               json::array({Bind("AddTowers.AdsAddTower"), Step(11)}), 46));
    const std::array<std::pair<const char*, const char*>, 4> spells{
        {{"Bomber", "UseBomber"}, {"Slow", "UseSlow"}, {"FireRain", "UseMeteor"}, {"Heal", "UseHeal"}}};
    for (size_t i = 0; i < spells.size(); ++i) {  // 7 to 10, across the bottom
        const std::string name = std::string("Cast") + spells[i].first;
        const int price = SpellPrice(objects, spells[i].first);
        std::string sprite = spells[i].first;
        for (char& c : sprite) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        target(name,
               IconStepButton(name, At(0.5, 1, (static_cast<double>(i) - 1.5) * 220, kSpellRowY, 180, 180),
                              sprite, kBlue,
                              json::array({Bind(std::string("SpellsWrapper.") + spells[i].second, price),
                                           Step(static_cast<int>(i) + 19)})));
    }
    // 11: the money the tutorial's end pays shows here (no step points at it).
    json coins = Widget("Coins", At(0, 0, 200, 110, 260, 90));
    AddImage(coins, "coin", kWhite, false);
    target("Coins", std::move(coins));
    target("FreeUpgrade",
           StepButton("FreeUpgrade", At(0.5, 0.5, 0, 150, 820, 220), "TURRET GUNS  +40  FREE", kGreen,
                      json::array({Bind("UpgradeDetails.AdsUpgrade", nullptr, kFreeUpgrade), Step(28)}), 52));
    target("ResearchOk", StepButton("ResearchOk", At(0.5, 0.5, 0, 150, 480, 160), "OK", kGreen,
                                    json::array({Step(29)}), 60));
    // 14: the gems beside the coins (no step points at them).
    json gems = Widget("Gems", At(0, 0, 460, 110, 200, 90));
    AddImage(gems, "gem", kWhite, false);
    target("Gems", std::move(gems));
    // 15: the upgrade button on the right edge, where the game screen has its own.
    target("Upgrade", IconStepButton("Upgrade", At(1, 0, -100, 620, 140, 140), "upgrade", kGreen,
                                     json::array({Step(27)})));

    // The screen, in drawing order: the panels, the targets, the hint, the step buttons, the pointer last.
    AddChild(screen, squadPanel());
    for (Target& t : targets)
        if (!t.object.is_null()) AddChild(screen, std::move(t.object));
    AddChild(screen, spellRow());
    json closing = Hidden(Widget("Closing", At(0.5, 0.5, 0, 0, 900, 520)));
    AddImage(closing, "window", kCard);
    AddChild(closing, Picture("Star", At(0.5, 0.5, 0, -80, 200, 200), "star", kGold));
    AddChild(closing, Label("Title", At(0.5, 0.5, 0, 110, 800, 110), "VICTORY", 90, kGold));
    AddChild(screen, std::move(closing));
    json hint = Label("Hint", At(0.5, 0, 0, kHintY, kHintW, kHintH), kHints[0], 54);
    AddComponent(hint, "Image",
                 json{{"sprite", "panel"}, {"color", ColourJson(kHint)}, {"raycastTarget", false}});
    AddChild(screen, std::move(hint));
    AddChild(screen, StepButton("Next", At(0.5, 1, 0, kStepButtonY, 480, 160), "NEXT", kBlue,
                                json::array({Bind("Tutorial.NextButton")}), 60));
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
    for (const Target& t : targets) targetPaths.push_back(s + t.path);
    std::vector<std::string> need{s + "Fight", s + "Next", s + "Skip"};
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}) need.push_back(targetPaths[static_cast<size_t>(i)]);
    need.push_back(kDailyClose);      // 15: day 0's reward is paid on closing
    need.push_back(targetPaths[15]);  // 16: usable at step 26 only
    need.push_back(kShop0Close);      // 17
    for (int i = 0; i < 5; ++i) need.push_back(s + "SpellRow/Slot" + std::to_string(i));

    std::vector<std::string> panels{s + "SquadPanel", s + "SpellRow"};
    for (int i = 0; i < 5; ++i) panels.push_back(s + "SpellRow/Slot" + std::to_string(i) + "/Tile");
    panels.push_back(s + "Closing");

    json tutorial = Object("Tutorial");
    AddComponent(tutorial, "Tutorial",
                 json{{"_skipButton", s + "Skip"},
                      {"pointerImage", s + "Pointer"},
                      {"activateButtons", PathList(targetPaths)},
                      {"tutorialObjects", PathList(panels)},
                      {"_textDesc", s + "Hint"},
                      {"Descriptions", json(std::vector<std::string>(kHints.begin(), kHints.end()))},
                      {"tutorialAnimation", kScreen},
                      {"_needButtons", PathList(need)}});
    objects.push_back(std::move(tutorial));

    json& spawn = NeedPath(objects, "Spawn", "the tutorial");
    for (json& c : spawn["components"])
        if (c["class"] == "Spawn") c["fields"]["_tutorial"] = "Tutorial";
}

}  // namespace lh::scenegen
