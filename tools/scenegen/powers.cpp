#include "scenegen/powers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "game/powers/spell_table.h"
#include "scenegen/tables.h"

namespace lh::scenegen {

namespace {

// ================================================================ the numbers a designer retunes

// ---- the spells: the game's spell rows, with what the scene shows of each ----
struct Look {
    int id;
    const char* sprite;
    const char* title;
    const char* description;
    const char* panelCaption;  // of its own part of the window; nullptr: the window has none for it
    const char* panelValue;
};
constexpr std::array<Look, kSpellTable.size()> kLooks{{
    {kSpellHeal, "heal", "HEAL",
     "Every fallen warrior of both lines stands up again, and all of them are at full health.", nullptr,
     nullptr},
    {kSpellTurret, "turret", "TURRET",
     "Tap a build spot beside a lane: a turret gun rises there and fires for 60 seconds.", "GUN TIME",
     "60 s"},
    {kSpellBomber, "bomber", "BOMBER",
     "A bomber crosses the lanes and drops its bombs. Tap a bomb to set it off at once.", "BOMB DAMAGE", ""},
    {kSpellSlow, "slow", "SLOW", "For 20 seconds enemies walk slowly and come less often.", nullptr, nullptr},
    {kSpellFireRain, "firerain", "FIRE RAIN", "For 20 seconds burning rain falls on both lanes.",
     "RAIN DAMAGE", ""},
}};
static_assert(
    [] {
        for (size_t i = 0; i < kLooks.size(); ++i)
            if (kLooks[i].id != kSpellTable[i].id) return false;
        return true;
    }(),
    "one look per spell row, in id order");

struct Spell {
    std::string name;  // of its button and its window panel
    bool timed;        // shows a countdown over its button
    Look look;
};
std::array<Spell, kSpellTable.size()> MakeSpells() {
    std::array<Spell, kSpellTable.size()> out{};
    for (const SpellRow& row : kSpellTable) {
        const auto i = static_cast<size_t>(row.id);
        out[i] = Spell{std::string(row.name), row.timed, kLooks[i]};
    }
    return out;
}
const std::array<Spell, kSpellTable.size()> kSpells = MakeSpells();

std::string SpellOrder() {
    std::string out;
    for (const Spell& s : kSpells) out += (out.empty() ? "" : ", ") + s.name;
    return out;
}

// Money for a cast without a charge, by spell id: assets/tables/spells.csv, one row per spell in id order.
int SpellPrice(size_t id) {
    const Table& t =
        Table::Get("spells", {{"spell", true, 0, 0, true}, {"price_money", true, 0, 1e8}}, kSpells.size());
    if (t.text(id, "spell") != kSpells.at(id).name)
        t.refuse(id, "spell",
                 "expected " + kSpells.at(id).name + ": one row per spell, in the order " + SpellOrder());
    return t.whole(id, "price_money");
}

// ---- the bomber: it crosses the field over the middle of the lanes and leaves beyond x = 40 ----
constexpr double kBomberHeight = 14.0;
constexpr double kBomberAlong = 0.45;  // fraction of the way from the base to the spawn line
constexpr double kBomberStartX = -40.0;
constexpr double kBomberTargetX = 46.0;  // past 40, where the flight ends
constexpr double kBomberSpeed = 14.0;
constexpr int kBombsPerFlight = 6;
constexpr double kBombInterval = 0.15;  // 2.1 units apart at the bomber's speed
constexpr double kBombFuse = 13.0;
constexpr double kBombRest = 0.35;      // height of a bomb's centre on the ground
constexpr double kBombTapRadius = 0.9;  // more than the bomb itself: a finger is wide

// ---- fire rain: one emitter high above each lane, over the enemies' way where they meet the squads ----
constexpr double kRainHeight = 22.0;
constexpr double kRainAlong = 0.6;    // fraction of the way from the base to the spawn line
constexpr double kRainSpread = 18.0;  // degrees: the drops land within about 4.5 of the way, the lane's width
constexpr double kRainHitRadius = 0.6;  // a drop this near a body burns it: a ball of fire, not a point
constexpr double kRainSize = 0.6;

// ---- the coin a boss drops: in front of the body, toward the camera, so a touch reaches it at once ----
constexpr double kCoinHeight = 1.3;
constexpr double kCoinTowardBase = 2.5;

// Bombs and coins sit on their own layer: taps reach them, the particles of the spells pass them by.
constexpr int kPickupLayer = 1;
constexpr int kBodyLayers = 1;  // the spells' particles hit bodies on the default layer only

// ---- the palette ----
constexpr Colour kShade{0, 0, 0, 0.6};
constexpr Colour kCooldown{0.05, 0.07, 0.12, 0.6};

// ---- the reference screen (1080 x 2340) ----
constexpr double kSpellButton = 180;
constexpr double kSpellSpacing = 200;
constexpr double kBarFromBottom = 200;  // centre of the buttons above the bottom edge
// On a landscape canvas the bar stands as a column beside the window buttons at the right edge, clear of
// the base, which a bar along the bottom would cover.
constexpr double kColumnFromRight = 230;
constexpr double kColumnWidth = 220;
constexpr double kColumnTop = 240;  // centre of the first button below the top edge
constexpr double kColumnStep = 178;
constexpr double kColumnButton = 128;
constexpr double kWindowWidth = 900;
constexpr double kWindowTallHeight = 680;  // what the controller sets again for every spell

// ---- where things are named ----
const std::string kRoot = "Powers";
const std::string kSpellsObject = "SpellsWrapper";  // the rewarded-ad broker joins this object
const std::string kGame = "Canvas/GameScreen";
const std::string kBar = kGame + "/SpellBar";
const std::string kWindowPath = "Canvas/SpellWindow";
const std::string kPanel = kWindowPath + "/Panel";
const std::string kBomberTemplate = "Bomber";
const std::string kBombTemplate = "BomberBomb";
const std::string kCoinTemplate = "CoinPickup";
const std::string kTurretSpots = "Defenders/TurretSpots";

std::string at(const std::string& root, const std::string& rest) {
    return root + "/" + rest;
}

// ================================================================ small builders

json Call(const std::string& call, const std::string& target = "") {
    json b{{"call", call}};
    if (!target.empty()) b["target"] = target;
    return b;
}
json ButtonWidget(const std::string& name, json rect, const std::string& sprite, const Colour& colour,
                  json binding) {
    json o = Widget(name, std::move(rect));
    AddImage(o, sprite, colour);
    AddComponent(o, "Button", json{{"onClick", json::array({std::move(binding)})}});
    return o;
}

void AddSphere(json& o, double radius, int layer) {
    AddComponent(o, "SphereVolume", json{{"radius", Round(radius)}, {"layer", layer}});
}

json Effect(const std::string& name, const Vec3& position, json fields) {
    json o = Object(name, position);
    AddComponent(o, "ParticleEffect", std::move(fields));
    return o;
}

// ================================================================ the battle side

// The tap effects: a small spray for an ordinary hit, a larger burst with its sound for a critical one.
std::vector<json> TapControllers() {
    std::vector<json> out;
    json damage = Object("TapDamage");
    AddComponent(damage, "TapDamage");
    out.push_back(std::move(damage));
    json attack = Object("TouchAttack");
    AddComponent(
        attack, "TouchAttack",
        json{{"tapParticleDamage", at(kRoot, "TapHit")}, {"_criticalParticleSystem", at(kRoot, "TapCrit")}});
    out.push_back(std::move(attack));
    out.push_back(Effect("TapHit", {0, 0, 0},
                         json{{"burst", 10},
                              {"loop", false},
                              {"duration", 0.1},
                              {"lifetime", 0.35},
                              {"speed", 4.0},
                              {"spread", 60.0},
                              {"direction", Vector({0, 1, 0})},
                              {"gravity", 6.0},
                              {"size", 0.12},
                              {"maxParticles", 200},
                              {"color", ColourJson({1, 0.95, 0.7, 1})}}));
    json crit = Effect("TapCrit", {0, 0, 0},
                       json{{"burst", 30},
                            {"loop", false},
                            {"duration", 0.1},
                            {"lifetime", 0.5},
                            {"speed", 7.0},
                            {"spread", 80.0},
                            {"direction", Vector({0, 1, 0})},
                            {"gravity", 8.0},
                            {"size", 0.22},
                            {"maxParticles", 300},
                            {"color", ColourJson({1, 0.3, 0.15, 1})}});
    AddComponent(crit, "AudioSource", json{{"clip", "crit"}, {"volume", 0.9}});
    out.push_back(std::move(crit));
    return out;
}

// The holders of the bomb's and the fire rain's damage: the targets of their timed upgrades.
std::vector<json> DamageHolders() {
    std::vector<json> out;
    json bomb = Object("BombDamage");
    AddComponent(bomb, "Bomb", json{{"_bombDamageDisplayText", at(kPanel, "Upgrades/Bomber/Value")}});
    out.push_back(std::move(bomb));
    json rain = Object("FireRainDamage");
    AddComponent(rain, "FireRain",
                 json{{"_fireRainDamageDisplayText", at(kPanel, "Upgrades/FireRain/Value")}});
    out.push_back(std::move(rain));
    return out;
}

// The emitters wait at rate 0; the spell opens them to 3 a second for its 20 s.
std::vector<json> FireRainEmitters(const Battlefield& f) {
    std::vector<json> out;
    for (size_t i = 0; i < f.laneX.size() && i < 2; ++i) {
        const double z = f.along(kRainAlong);
        json e = Effect("FireRain" + std::to_string(i), {f.pathMiddleX(i, z), kRainHeight, z},
                        json{{"rate", 0.0},
                             {"playOnAwake", true},
                             {"loop", true},
                             {"lifetime", 3.0},
                             {"speed", 12.0},
                             {"spread", kRainSpread},
                             {"direction", Vector({0, -1, 0})},
                             {"gravity", 8.0},
                             {"collision", true},
                             {"collisionLayers", kBodyLayers},
                             {"collisionRadius", kRainHitRadius},
                             {"size", kRainSize},
                             {"maxParticles", 200},
                             {"color", ColourJson({1, 0.45, 0.1, 1})}});
        AddComponent(e, "ParticleFireRainDamage");
        out.push_back(std::move(e));
    }
    return out;
}

json SlowMist(const Battlefield& f) {
    return Effect("SlowMist", {0, 0.4, f.along(0.5)},
                  json{{"rate", 30.0},
                       {"loop", true},
                       {"lifetime", 2.5},
                       {"speed", 1.2},
                       {"spread", 180.0},
                       {"size", 0.6},
                       {"maxParticles", 200},
                       {"color", ColourJson({0.55, 0.8, 1, 0.45})}});
}

json PowersRoot(const Battlefield& f) {
    json root = Object(kRoot);
    for (json& o : TapControllers()) AddChild(root, std::move(o));
    for (json& o : DamageHolders()) AddChild(root, std::move(o));
    const double z = f.along(kBomberAlong);
    AddChild(root, Object("BomberStart", {kBomberStartX, kBomberHeight, z}));
    AddChild(root, Object("BomberTarget", {kBomberTargetX, kBomberHeight, z}));
    for (json& o : FireRainEmitters(f)) AddChild(root, std::move(o));
    AddChild(root, SlowMist(f));
    return root;
}

// ---- templates ----

json BomberTemplate(const Battlefield& f) {
    json bomber = Object(kBomberTemplate);
    AddComponent(bomber, "SpellTranslate",
                 json{{"point", at(kRoot, "BomberTarget")}, {"_speed", kBomberSpeed}});
    AddComponent(bomber, "BombDrop",
                 json{{"bomb", TemplateRef(kBombTemplate)},
                      {"_bombs", kBombsPerFlight},
                      {"_interval", kBombInterval},
                      {"_dropMinX", Round(f.leftEdge())},
                      {"_dropMaxX", Round(f.rightEdge())}});
    const Colour body{0.35, 0.42, 0.3, 1}, dark{0.2, 0.24, 0.18, 1}, glass{0.6, 0.8, 0.95, 1};
    // It flies along +x: the fuselage lies on that axis, the wings across it.
    json parts = json::array();
    parts.push_back(Part("capsule", {0, 0, 0}, {0.9, 4.2, 0.9}, body, "", {0, 0, 90}));
    parts.push_back(Part("box", {-0.2, 0, 0}, {1.2, 0.12, 6.4}, body));
    parts.push_back(Part("box", {-1.9, 0.1, 0}, {0.6, 0.1, 2.2}, dark));
    parts.push_back(Part("box", {-1.9, 0.55, 0}, {0.6, 0.9, 0.1}, dark));
    parts.push_back(Part("sphere", {1.5, 0.25, 0}, {0.6, 0.45, 0.55}, glass));
    for (double side : {-1.0, 1.0})
        parts.push_back(Part("cylinder", {0.4, -0.2, side * 1.8}, {0.5, 1.0, 0.5}, dark, "", {0, 0, 90}));
    AddLook(bomber, std::move(parts), 0);
    return bomber;
}

// The explosion carries the bomb: it is the root, with the damage and the sound, so it plays on and is
// heard after the bomb below it is gone.
json BombTemplate() {
    json root = Object(kBombTemplate);
    AddComponent(root, "ParticleEffect",
                 json{{"burst", 70},
                      {"loop", false},
                      {"duration", 0.2},
                      {"lifetime", 0.4},
                      {"speed", 11.0},
                      {"spread", 180.0},
                      {"direction", Vector({0, 1, 0})},
                      {"collision", true},
                      {"collisionLayers", kBodyLayers},
                      {"size", 0.35},
                      {"maxParticles", 200},
                      {"color", ColourJson({1, 0.55, 0.15, 1})}});
    AddComponent(root, "ParticleBombDamage");
    AddComponent(root, "AudioSource", json{{"clip", "explosion"}});
    json bomb = Object("Bomb");
    AddComponent(bomb, "BombWrapper",
                 json{{"boolParticle", TemplateRef(kBombTemplate)},
                      {"_audioSource", TemplateRef(kBombTemplate)},
                      {"_timer", kBombFuse}});
    AddSphere(bomb, kBombTapRadius, kPickupLayer);
    AddComponent(bomb, "BombFall", json{{"_groundHeight", kBombRest}});
    json parts = json::array();
    parts.push_back(Part("sphere", {0, 0, 0}, {0.7, 0.7, 0.7}, {0.12, 0.12, 0.14, 1}));
    parts.push_back(Part("cylinder", {0, 0.42, 0}, {0.18, 0.2, 0.18}, {0.3, 0.3, 0.32, 1}));
    parts.push_back(Part("sphere", {0, 0.58, 0}, {0.14, 0.14, 0.14}, {1, 0.6, 0.1, 1}));
    AddLook(bomb, std::move(parts));
    AddChild(root, std::move(bomb));
    return root;
}

json CoinTemplate() {
    json group = Object(kCoinTemplate);
    json coin = Object("Coin", {0, kCoinHeight, -kCoinTowardBase});
    AddComponent(coin, "PowerUp",
                 json{{"_parentObjects", TemplateRef(kCoinTemplate)},
                      {"pickupEffect", TemplateRef(at(kCoinTemplate, "PickupEffect"))}});
    AddSphere(coin, 1.0, kPickupLayer);
    json parts = json::array();
    parts.push_back(Part("cylinder", {0, 0, 0}, {1.2, 0.18, 1.2}, {0.95, 0.78, 0.2, 1}, "", {90, 0, 0}));
    parts.push_back(Part("cylinder", {0, 0, -0.1}, {0.8, 0.04, 0.8}, {1, 0.9, 0.45, 1}, "", {90, 0, 0}));
    AddLook(coin, std::move(parts), 0.5);
    AddChild(group, std::move(coin));
    json effect = Effect("PickupEffect", {0, kCoinHeight, -kCoinTowardBase},
                         json{{"burst", 30},
                              {"playOnAwake", true},
                              {"loop", false},
                              {"duration", 0.2},
                              {"lifetime", 0.6},
                              {"speed", 5.0},
                              {"spread", 60.0},
                              {"direction", Vector({0, 1, 0})},
                              {"gravity", 8.0},
                              {"size", 0.2},
                              {"maxParticles", 100},
                              {"color", ColourJson(kGold)}});
    AddComponent(effect, "AudioSource", json{{"clip", "coin"}, {"playOnAwake", true}});
    SetActive(effect, false);
    AddChild(group, std::move(effect));
    return group;
}

// ================================================================ the screens

// Five buttons along the bottom: a tap casts at once, the small info button opens the window.
json SpellBar() {
    json bar = Widget("SpellBar", json{{"anchorMin", Flat(0, 1)},
                                       {"anchorMax", Flat(1, 1)},
                                       {"pivot", Flat(0.5, 1)},
                                       {"anchoredPosition", Flat(0, 0)},
                                       {"sizeDelta", Flat(0, 2 * kBarFromBottom)}});
    AddLandscape(bar, json{{"anchorMin", Flat(1, 0)},
                           {"anchorMax", Flat(1, 1)},
                           {"pivot", Flat(1, 0.5)},
                           {"anchoredPosition", Flat(-kColumnFromRight, 0)},
                           {"sizeDelta", Flat(kColumnWidth, 0)}});
    const double first = -kSpellSpacing * (kSpells.size() - 1) / 2.0;
    for (size_t i = 0; i < kSpells.size(); ++i) {
        const Spell& s = kSpells[i];
        const std::string self = at(kBar, s.name);
        json b = ButtonWidget(
            s.name,
            At(0.5, 0.5, first + kSpellSpacing * static_cast<double>(i), 0, kSpellButton, kSpellButton),
            s.look.sprite, kWhite, Call("spellButton.SpellButtonActive", self));
        AddLandscape(b, At(0.5, 0, 0, kColumnTop + kColumnStep * static_cast<double>(i), kColumnButton,
                           kColumnButton));
        AddComponent(b, "ButtonInfo", json{{"price", SpellPrice(i)}});
        AddComponent(b, "spellButton", json{{"id", static_cast<int>(i)}});
        if (s.timed) {
            json cooldown = Widget("Cooldown", Fill());
            AddComponent(cooldown, "Image",
                         json{{"sprite", "clock"},
                              {"color", ColourJson(kCooldown)},
                              {"fillMethod", "radial"},
                              {"raycastTarget", false}});
            SetActive(cooldown, false);
            AddChild(b, std::move(cooldown));
        }
        AddChild(b, Label("Price", At(0.5, 1, 0, 28, 200, 50), std::to_string(SpellPrice(i)), 38, kGold));
        AddChild(b, ButtonWidget("Info", At(1, 0, -16, 16, 64, 64), "info", kBlue,
                                 Call("spellButton.OpenWindow", self)));
        AddChild(bar, std::move(b));
    }
    return bar;
}

// Each spell's own part of the window, between the description and the buttons; the tall spells use it.
json SpellPanels() {
    json panels = Widget("Upgrades", At(0.5, 0, 0, 330, 800, 160));
    for (const Spell& s : kSpells) {
        json p = Widget(s.name, Fill());
        if (s.look.panelCaption) {
            AddChild(p, Label("Caption", At(0.5, 0.5, 0, -30, 760, 60), s.look.panelCaption, 40, kMuted));
            AddChild(p, Label("Value", At(0.5, 0.5, 0, 35, 760, 70), s.look.panelValue, 56, kGold));
        }
        SetActive(p, false);
        AddChild(panels, std::move(p));
    }
    return panels;
}

json SpellWindow() {
    json window = Widget("SpellWindow", Fill());
    AddImage(window, "shade", kShade);
    json panel = Widget("Panel", At(0.5, 0.5, 0, 0, kWindowWidth, kWindowTallHeight));
    AddComponent(panel, "FitOnScreen");  // shrinks to fit a landscape screen
    AddImage(panel, "window", kWindowPlate);
    AddChild(panel, Label("Title", At(0.5, 0, 0, 70, 700, 90), "", 72));
    AddChild(panel, Label("Description", At(0.5, 0, 0, 175, 800, 110), "", 36, kMuted));
    AddChild(panel, SpellPanels());
    // The controller tints the cast button's pictures and caption white, dimmed while the cast cannot be
    // paid: they sit on the green plate as icons, which keep their own colours under a white tint.
    json cast = ButtonWidget("CastButton", At(0.5, 1, -200, -110, 340, 150), "button", kGreen,
                             Call("SpellsWrapper.ButtonSpell"));
    json spark = Widget("Icon", At(0.5, 0.5, -95, -32, 56, 56));
    AddImage(spark, "lightning", kWhite, false);
    AddChild(cast, std::move(spark));
    AddChild(cast, Label("Caption", At(0.5, 0.5, 25, -32, 200, 60), "CAST", 44));
    json coin = Widget("Coin", At(0.5, 0.5, -70, 32, 56, 56));
    AddImage(coin, "coin", kWhite, false);
    AddChild(cast, std::move(coin));
    AddChild(cast, Label("Price", At(0.5, 0.5, 30, 32, 180, 56), "", 40, kGold));
    AddChild(panel, std::move(cast));
    json ad = ButtonWidget("AdButton", At(0.5, 1, 200, -110, 340, 150), "button", kBlue,
                           Call("SpellsWrapper.ButtonAdsSpell"));
    json video = Widget("Icon", At(0.5, 0.5, 0, -32, 64, 64));
    AddImage(video, "ad", kWhite, false);
    AddChild(ad, std::move(video));
    AddChild(ad, Label("Caption", At(0.5, 0.5, 0, 32, 300, 56), "FREE CAST", 40));
    AddChild(panel, std::move(ad));
    AddChild(panel, ButtonWidget("CloseButton", At(1, 0, -70, 70, 100, 100), "close", kWhite,
                                 Call("SpellsWrapper.DeactiveWindow")));
    AddChild(window, std::move(panel));
    SetActive(window, false);
    return window;
}

// The hint a spell gives while it waits for a second tap: a plate under the top bars and the tutorial's
// pointer, which the hint places on the spot or bomb to tap. Nothing of it takes a tap.
json TapHint() {
    json holder = Widget("TapHint", Fill());
    json plate = Widget("Plate", At(0.5, 0, 0, 470, 740, 150));
    AddImage(plate, "panel", Colour{0.05, 0.07, 0.12, 0.86}, false);
    AddChild(plate, Label("Text", Fill(20, 10), "", 44));
    AddChild(holder, std::move(plate));
    json pointer = Widget("Pointer", json{{"anchorMin", Flat(0, 0)},
                                          {"anchorMax", Flat(0, 0)},
                                          {"pivot", Flat(0.3, 0.05)},
                                          {"anchoredPosition", Flat(540, 1170)},
                                          {"sizeDelta", Flat(170, 170)}});
    AddImage(pointer, "pointer", kWhite, false);
    AddChild(holder, std::move(pointer));
    return holder;
}

json TapHintController() {
    json o = Object("SecondTapHint");
    AddComponent(o, "SecondTapHint",
                 json{{"hint", kGame + "/TapHint/Plate"},
                      {"hintText", kGame + "/TapHint/Plate/Text"},
                      {"pointer", kGame + "/TapHint/Pointer"},
                      {"spells", kSpellsObject}});
    return o;
}

// The bar goes under the game screen, before the screen's windows so that they cover it, and the second
// tap's hint over the bar. The spell window is modal and goes last on the whole canvas, over the controls
// of the other screens.
void AddToScreens(json& objects) {
    json& canvas = NeedPath(objects, "Canvas", "the powers");
    InsertBeforeWindows(NeedPath(objects, kGame, "the powers"), SpellBar());
    InsertBeforeWindows(NeedPath(objects, kGame, "the powers"), TapHint());
    AddChild(canvas, SpellWindow());
}

json SpellsController(const Battlefield& f) {
    std::vector<std::string> titles, descriptions, priceLabels, barButtons, panels, cooldowns;
    json prices = json::array(), cooldownRefs = json::array();
    for (const Spell& s : kSpells) {
        titles.push_back(s.look.title);
        descriptions.push_back(s.look.description);
        priceLabels.push_back(at(kBar, std::string(s.name) + "/Price"));
        barButtons.push_back(at(kBar, s.name));
        panels.push_back(at(kPanel, std::string("Upgrades/") + s.name));
        prices.push_back(SpellPrice(static_cast<size_t>(&s - kSpells.data())));
        if (s.timed)
            cooldownRefs.push_back(at(kBar, std::string(s.name) + "/Cooldown"));
        else
            cooldownRefs.push_back(nullptr);
    }
    json o = Object(kSpellsObject);
    AddComponent(
        o, "SpellsWrapper",
        json{{"spawnPoint", at(kRoot, "BomberStart")},
             {"TurellActivator", kTurretSpots},
             {"meteorActivator",
              PathList({at(kRoot, "FireRain0"), at(kRoot, f.laneX.size() > 1 ? "FireRain1" : "FireRain0")})},
             {"bomberWrapper", TemplateRef(kBomberTemplate)},
             {"textTitle", PathList(titles)},
             {"textDescription", PathList(descriptions)},
             {"spellDisplayTexts",
              PathList({at(kPanel, "Title"), at(kPanel, "Description"), at(kPanel, "CastButton/Price")})},
             {"_buttonCostImages", PathList({at(kPanel, "CastButton/Icon"), at(kPanel, "CastButton/Coin")})},
             {"_buttonCostText", at(kPanel, "CastButton/Caption")},
             {"_spellPricesInBottom", PathList(priceLabels)},
             {"_spellButtonsInBottom", PathList(barButtons)},
             {"_spellWindow", kWindowPath},
             {"_slowDownParticleSystem", at(kRoot, "SlowMist")},
             {"_spellUpgardes", PathList(panels)},
             {"_spellPopupWrapper", kPanel},
             {"_pricesInner", std::move(prices)},
             {"_timerCooldown", std::move(cooldownRefs)}});
    return o;
}

// Every boss template drops the coin where it falls.
void GiveBossesTheirCoin(json& templates) {
    for (json& t : templates) {
        if (!t.contains("components")) continue;
        for (json& c : t["components"])
            if (c.value("class", "") == "Boss") c["fields"]["coinPickup"] = TemplateRef(kCoinTemplate);
    }
}

}  // namespace

void AddPowers(json& objects, json& templates) {
    const Battlefield f = ReadBattlefield(objects, "the powers", 1);
    NeedPath(objects, "Defenders", "the powers");  // the turret spell shows its build spots
    AddToScreens(objects);
    objects.push_back(PowersRoot(f));
    objects.push_back(SpellsController(f));
    objects.push_back(TapHintController());
    templates.push_back(BomberTemplate(f));
    templates.push_back(BombTemplate());
    // The battle's rules may bring the coin along with the bosses; then theirs is the one.
    if (!FindPath(templates, kCoinTemplate)) templates.push_back(CoinTemplate());
    GiveBossesTheirCoin(templates);
}

}  // namespace lh::scenegen
