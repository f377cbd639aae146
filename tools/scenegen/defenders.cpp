#include "scenegen/defenders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "game/defenders/squad_numbers.h"
#include "scenegen/looks.h"
#include "scenegen/tables.h"

namespace lh::scenegen {

namespace {

// ---- squads: six groups per line, three units a group (the back one ranged) ----
constexpr int kLines = 2;
constexpr int kGroups = squads::kLastGroup + 1;
constexpr int kUnitsPerGroup = 3;
constexpr int kIdsPerLine = 30;  // line 0 has ids 1..18, line 1 ids 31..48: unique, some above 36
constexpr double kFrontFromBase =
    0.62;  // group 0 stands this fraction of the way from the base to the spawn line
constexpr double kGroupSpacing = 3.0;  // later groups stand behind it, toward the base
constexpr double kUnitReach = 3.0;     // edge of a unit's hit volume: enemies fight within 3 units
constexpr double kFlankSpacing = 0.9;  // a group's front units stand this far either side of its middle
constexpr double kOnLane = 0.2;        // and no nearer than this to the lane's inner edge

// ---- a line's stats and its research by level: assets/tables/squad_levels.csv and squad_research.csv ----

// ---- weapons ----
constexpr double kSpotBesideLane = 1.2;  // build spots stand this far outside a lane's edge
constexpr double kSpotAlong = 0.15;      // fraction of the way from the base to the spawn line
constexpr double kGunReach = 9.0;
constexpr double kTowerBesideLane = 1.2;
constexpr double kShellHeight = 7.0;
constexpr double kFlameFromBase = 1.5;    // on the crossing in front of the base, beside the enemies' way
constexpr double kFlameBesidePath = 0.9;  // toward the lane's outer edge
constexpr double kFlameAimAlong = 4.0;    // the spray points at the enemies' way this far up the lane
constexpr double kBayonetFromBase = 5.5;  // a strip across the lane's near end, wholly on the lane

// Reach volumes stay out of tap rays and of the shells' and flames' particles, which hit bodies only.
constexpr int kReachLayer = 2;
constexpr int kParticleLayers = ~(1 << kReachLayer);

const std::string kRoot = "Defenders";
// On the game screen, before its windows, so that it shows only in a run and the windows cover it.
const std::string kScreen = "Canvas/GameScreen";
const std::string kUi = kScreen + "/DefendersUI";

// ---- reading the battlefield ----
bool hasClass(const json& o, const std::string& cls) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("class", "") == cls) return true;
    if (o.contains("children"))
        for (const json& c : o["children"])
            if (hasClass(c, cls)) return true;
    return false;
}

// ---- small builders ----
json Effect(const std::string& name, json fields) {
    json o = Object(name);
    AddComponent(o, "ParticleEffect", std::move(fields));
    return o;
}
json Reach(double edge, bool enabled = true, int layer = 0) {
    json c{{"class", "BoxVolume"}, {"fields", {{"size", Vector({edge, 2, edge})}, {"isTrigger", true}}}};
    if (layer != 0) c["fields"]["layer"] = layer;
    if (!enabled) c["enabled"] = false;
    return c;
}

// ---- the screens' palette and reference sizes (1080 x 2340 portrait, y down from the top-left) ----
constexpr Colour kBonus{0.56, 1, 0, 1};  // the "+N" of the next level
constexpr Colour kTowerButton{0.55, 0.47, 0.38, 1};
// ---- the weapons' particles ----
constexpr Colour kSparks{1, 0.92, 0.55, 1};
constexpr Colour kDust{0.75, 0.7, 0.62, 1};
constexpr Colour kShellFire{1, 0.55, 0.15, 1};
constexpr Colour kFlame{1, 0.45, 0.08, 1};
constexpr const char* kLineNames[] = {"LEFT LANE", "RIGHT LANE"};
constexpr const char* kLineButtonCaptions[] = {"LEFT", "RIGHT"};
// The defenders' buttons go down the left edge, level with the window buttons on the right.
constexpr double kSideButtonsY = 480;
constexpr double kSideButtonStep = 140;
constexpr double kSideButton = 124;
constexpr double kSideInset = 100;
// The unit and tower panels: sheets over the spell bar, or panels at the left of a landscape screen.
constexpr double kSheetWidth = 1040;
constexpr double kSidePanelWidth = 880;
constexpr double kSheetMargin = 20;
constexpr double kSheetOverSpellBar = 320;  // the spell bar's buttons and prices stand below this
constexpr double kUnitsPanelHeight = 880;
constexpr double kTowersPanelHeight = 560;
constexpr double kTowersSidePanelHeight = 680;  // up over the column of side buttons, none of them cut

// A rectangle of w x h centred at (x, y) from the anchor point of its parent (fractions from its top-left).
json Rect(const Vec3& anchor, double x, double y, double w, double h) {
    return At(anchor[0], anchor[1], x, y, w, h);
}
// A picture that lets taps through to the button under it.
json Icon(const std::string& name, json rect, const std::string& sprite) {
    json o = Widget(name, std::move(rect));
    AddComponent(o, "Image",
                 json{{"sprite", sprite}, {"color", ColourJson(kWhite)}, {"raycastTarget", false}});
    return o;
}
json Binding(const std::string& call, const json& arg = nullptr, const std::string& target = "") {
    json b{{"call", call}};
    if (!arg.is_null()) b["arg"] = arg;
    if (!target.empty()) b["target"] = target;
    return b;
}
// A plate of colour `colour` with its caption. An empty call leaves it unbound: the rewarded-ad buttons
// get their placement binding with the ad broker.
json ButtonWidget(const std::string& name, json rect, const std::string& caption, const Colour& colour,
                  json binding, double captionY = 0) {
    json o = Widget(name, std::move(rect));
    AddComponent(o, "Image", json{{"sprite", "button"}, {"color", ColourJson(colour)}});
    AddComponent(o, "Button",
                 binding.is_null() ? json::object() : json{{"onClick", json::array({std::move(binding)})}});
    AddChild(o, Label("Caption", Rect({0.5, 0.5, 0}, 0, captionY, 360, 60), caption, 40));
    return o;
}
// A button that costs: the caption above, the price below it beside its currency's icon. Its controller
// dims the plate, the icon and the price while the price cannot be paid (only their alpha: the plate stays
// green).
json PriceButton(const std::string& name, json rect, const std::string& caption, const Colour& colour,
                 json binding, const std::string& priceName, const std::string& price,
                 const std::string& currency) {
    json o = ButtonWidget(name, std::move(rect), caption, colour, std::move(binding), -30);
    AddChild(o, Icon("Coin", Rect({0.5, 0.5, 0}, -70, 38, 52, 52), currency));
    json p = Label(priceName, Rect({0.5, 0.5, 0}, 30, 38, 160, 56), price, 40);
    p["components"][1]["fields"]["alignment"] = "left";
    AddChild(o, std::move(p));
    return o;
}
// A free button paid by watching an ad.
json AdButton(const std::string& name, json rect, const std::string& caption) {
    json o = ButtonWidget(name, std::move(rect), caption, kBlue, nullptr, 32);
    AddChild(o, Icon("Icon", Rect({0.5, 0.5, 0}, 0, -32, 60, 60), "ad"));
    return o;
}
json CloseButton(json binding) {
    json o = Widget("Close", Rect({1, 0, 0}, -75, 75, 110, 110));
    AddComponent(o, "Image", json{{"sprite", "close"}, {"color", ColourJson(kWhite)}});
    AddComponent(o, "Button", json{{"onClick", json::array({std::move(binding)})}});
    return o;
}
json Panel(const std::string& name, json rect, bool active) {
    json o = Widget(name, std::move(rect));
    AddComponent(o, "Image", json{{"sprite", "window"}, {"color", ColourJson(kWindowPlate)}});
    AddComponent(o, "FitOnScreen");  // shrinks to fit a landscape screen
    if (!active) SetActive(o, false);
    return o;
}

// ---- squads ----
std::string linePath(int line) {
    return kRoot + "/SquadLine" + std::to_string(line);
}
std::string unitPath(int line, int group, int k) {
    return linePath(line) + "/Group" + std::to_string(group) + "/Unit" + std::to_string(k);
}
int unitId(int line, int group, int k) {
    return 1 + line * kIdsPerLine + group * kUnitsPerGroup + k;
}

json warriorUnit(int line, int group, int k, const Battlefield& f) {
    const bool ranged = k == kUnitsPerGroup - 1;
    const bool inPlay = group == 0;
    const double front = f.along(kFrontFromBase) - group * kGroupSpacing;
    const double z = front - (ranged ? 1.2 : 0.0);
    // Every column stands within a unit's reach of both ways the enemies walk past the group.
    const double flank = ranged ? 0.0 : (k == 0 ? -kFlankSpacing : kFlankSpacing);
    // Never off the lane: far down, where the ways meet at the inner edge, the inner column stands on it.
    const double inner = f.laneX[static_cast<size_t>(line)] -
                         f.outward(static_cast<size_t>(line)) * (f.laneWidth / 2 - kOnLane);
    double x = f.pathMiddleX(static_cast<size_t>(line), front) + flank;
    x = f.outward(static_cast<size_t>(line)) < 0 ? std::min(x, inner) : std::max(x, inner);
    json u = Object("Unit" + std::to_string(k), {x, 0, z});
    u["components"].push_back(Reach(kUnitReach, false, kReachLayer));
    const std::string self = unitPath(line, group, k);
    json fields{{"id", unitId(line, group, k)},
                {"groupId", group},
                {"warriorEnable", inPlay ? 1 : 0},
                {"_shoot", ranged},
                {"_warriorsUpgrades", self + "/Body"},
                {"_particles", self + "/StrikeFx"},
                {"_particleUpgrade", self + "/UpgradeFx"},
                {"_psDead", self + "/DeadFx"},
                {"_health", squads::kWarriorsPerUnit}};
    if (ranged) AddComponent(u, "AudioSource", json{{"clip", "shot"}, {"volume", 0.5}});
    AddComponent(u, "WarriorAttack_1", std::move(fields));
    json body = Object("Body");
    AddComponent(body, "Animator", json{{"controller", ranged ? "archer" : "warrior"}});
    if (!inPlay) SetActive(body, false);
    AddChild(u, std::move(body));
    AddChild(u, Effect("StrikeFx", {{"burst", 6},
                                    {"loop", false},
                                    {"duration", 0.2},
                                    {"lifetime", 0.3},
                                    {"spread", 40},
                                    {"color", ColourJson(kSparks)}}));
    AddChild(u, Effect("UpgradeFx", {{"burst", 12},
                                     {"loop", false},
                                     {"duration", 0.3},
                                     {"lifetime", 0.8},
                                     {"direction", Vector({0, 1, 0})},
                                     {"spread", 30},
                                     {"speed", 2},
                                     {"color", ColourJson(kGold)}}));
    AddChild(u, Effect("DeadFx", {{"burst", 20},
                                  {"loop", false},
                                  {"duration", 0.3},
                                  {"lifetime", 1.0},
                                  {"spread", 90},
                                  {"gravity", 4},
                                  {"color", ColourJson(kDust)}}));
    return u;
}

// One row per line level from 0, in order.
const Table& levelTable(const std::string& name, const std::vector<TableColumn>& columns, int rows) {
    const Table& t = Table::Get(name, columns, static_cast<size_t>(rows));
    for (size_t r = 0; r < static_cast<size_t>(rows); ++r)
        if (t.whole(r, "level") != static_cast<int>(r))
            t.refuse(r, "level",
                     "expected level " + std::to_string(r) + ": one row per level, in order from 0");
    return t;
}
json statsTable() {
    const Table& t = levelTable("squad_levels",
                                {{"level", true, 0, squads::kStatsRows - 1},
                                 {"health_hp", true, 1, 1e7},
                                 {"attack_hp", true, 0, 1e7},
                                 {"attack_pause_s", false, 0.05, 60}},
                                squads::kStatsRows);
    json rows = json::array();
    for (size_t i = 0; i < static_cast<size_t>(squads::kStatsRows); ++i)
        rows.push_back(json{{"Health", t.whole(i, "health_hp")},
                            {"Attack", t.whole(i, "attack_hp")},
                            {"AttackTimer", Round(t.number(i, "attack_pause_s"))}});
    return rows;
}
json researchTable() {
    const Table& t = levelTable("squad_research",
                                {{"level", true, 0, squads::kResearchRows - 1},
                                 {"research_s", false, 0, 1e7},
                                 {"price_money", true, 0, 1e8},
                                 {"gem_price", true, 0, 1e6}},
                                squads::kResearchRows);
    json rows = json::array();
    for (size_t i = 0; i < static_cast<size_t>(squads::kResearchRows); ++i)
        rows.push_back(json{{"Price", t.whole(i, "price_money")},
                            {"GemPrice", t.whole(i, "gem_price")},
                            {"TimeResearch", t.number(i, "research_s")}});
    return rows;
}

json squadLine(int line, const Battlefield& f) {
    json o = Object("SquadLine" + std::to_string(line));
    const std::string ui = kUi + "/AddWarriorsPanel/Line" + std::to_string(line) + "Panel";
    json warriors = json::array();
    for (int g = 0; g < kGroups; ++g)
        for (int k = 0; k < kUnitsPerGroup; ++k) warriors.push_back(unitPath(line, g, k));
    AddComponent(o, "WarriorsCoreUpgrade",
                 json{{"id", line},
                      {"priceDisplayText", ui + "/Idle/Upgrade/Price"},
                      {"gemPriceDisplayText", ui + "/Research/GemFinish/GemPrice"},
                      {"attackDisplayText", ui + "/Attack"},
                      {"healthDisplayText", ui + "/Armor"},
                      {"timerDisplayText", ui + "/Research/Timer"},
                      {"levelDisplayText", ui + "/Level"},
                      {"attackNextLevelDisplayText", ui + "/NextAttack"},
                      {"armorNextLevelDisplayText", ui + "/NextArmor"},
                      {"researchProgressDisplay", ui + "/Research/Progress"},
                      {"progressObjects", json::array({ui + "/Idle", ui + "/Research"})},
                      {"_warriorLevel", statsTable()},
                      {"details", researchTable()},
                      {"_warriors", std::move(warriors)},
                      {"_buttonCostImages", json::array({ui + "/Idle/Upgrade", ui + "/Idle/Upgrade/Coin"})}});
    for (int g = 0; g < kGroups; ++g) {
        json group = Object("Group" + std::to_string(g));
        for (int k = 0; k < kUnitsPerGroup; ++k) AddChild(group, warriorUnit(line, g, k, f));
        AddChild(o, std::move(group));
    }
    return o;
}

// The upgrade panel of one line inside the unit panel: its numbers under their captions, the idle group
// (paid and free research), the research group (timer, bar, gem finish, ad cut).
json linePanel(int line) {
    const std::string self = linePath(line);
    json p = Widget("Line" + std::to_string(line) + "Panel", Rect({0.5, 0, 0}, 0, 300, 900, 560));
    if (line != 0) SetActive(p, false);
    AddChild(p, Label("Title", Rect({0.5, 0, 0}, 0, 60, 800, 90), kLineNames[line], 60,
                      LineColoursOf(line).crest));
    AddChild(p, Label("LevelCaption", Rect({0.5, 0, 0}, -300, 150, 260, 50), "LEVEL", 32, kMuted));
    AddChild(p, Label("AttackCaption", Rect({0.5, 0, 0}, 0, 150, 260, 50), "ATTACK", 32, kMuted));
    AddChild(p, Label("ArmorCaption", Rect({0.5, 0, 0}, 300, 150, 260, 50), "ARMOR", 32, kMuted));
    AddChild(p, Label("Level", Rect({0.5, 0, 0}, -300, 210, 200, 70), "1", 56));
    AddChild(p, Label("Attack", Rect({0.5, 0, 0}, -25, 210, 150, 70), "0", 56));
    AddChild(p, Label("NextAttack", Rect({0.5, 0, 0}, 75, 210, 110, 70), "+0", 40, kBonus));
    AddChild(p, Label("Armor", Rect({0.5, 0, 0}, 275, 210, 150, 70), "0", 56));
    AddChild(p, Label("NextArmor", Rect({0.5, 0, 0}, 375, 210, 110, 70),
                      "+" + std::to_string(squads::kArmorPerLevel), 40, kBonus));
    json idle = Widget("Idle", Rect({0.5, 0, 0}, 0, 360, 880, 200));
    AddChild(idle, PriceButton("Upgrade", Rect({0.5, 0.5, 0}, -220, 0, 400, 170), "UPGRADE", kGreen,
                               Binding("WarriorsCoreUpgrade.Upgrade", nullptr, self), "Price", "0", "coin"));
    AddChild(idle, AdButton("FreeUpgrade", Rect({0.5, 0.5, 0}, 220, 0, 400, 170), "FREE"));
    AddChild(p, std::move(idle));
    json research = Widget("Research", Rect({0.5, 0, 0}, 0, 370, 880, 260));
    SetActive(research, false);
    AddChild(research, Label("Timer", Rect({0.5, 0, 0}, 0, 35, 400, 70), "0:00:00", 48, kGold));
    json bar = Widget("Progress", Rect({0.5, 0, 0}, 0, 95, 800, 30));
    AddComponent(bar, "ProgressBar");
    AddChild(research, std::move(bar));
    AddChild(research, PriceButton("GemFinish", Rect({0.5, 1, 0}, -220, -70, 400, 140), "FINISH", kPurple,
                                   Binding("WarriorsCoreUpgrade.GemUpgradeProcess", nullptr, self),
                                   "GemPrice", "0", "gem"));
    AddChild(research, AdButton("AdCut", Rect({0.5, 1, 0}, 220, -70, 400, 140), "SPEED UP"));
    AddChild(p, std::move(research));
    return p;
}

json addWarriors() {
    json o = Object("AddWarriors");
    const std::string ui = kUi + "/AddWarriorsPanel";
    AddComponent(o, "AddWarriors",
                 json{{"_warriorsWrapperLine", json::array({ui + "/Line0Panel", ui + "/Line1Panel"})},
                      {"_mainWarriorButtonsWrapper", ui},
                      {"warriors", json::array({linePath(0), linePath(1)})},
                      {"warriorsDisplayLevel", ui + "/SquadLevel"},
                      {"_squadContainsDIsplayText", ui + "/SquadSize"},
                      {"adsButton", ui + "/AdsUnit"},
                      {"_buttonCostImages", json::array({ui + "/BuyUnit", ui + "/BuyUnit/Coin"})},
                      {"_buttonCostText", ui + "/BuyUnit/Cost"}});
    return o;
}

// ---- turret guns ----
std::string gunPath(int i) {
    return kRoot + "/Guns/Gun" + std::to_string(i);
}

json turretSpots(const Battlefield& f) {
    json group = Object("TurretSpots");
    SetActive(group, false);  // the turret spell shows it
    for (int i = 0; i < kLines; ++i) {
        double side = i == 0 ? -1.0 : 1.0;
        double x = f.laneX[static_cast<size_t>(i)] + side * (f.laneWidth / 2 + kSpotBesideLane);
        json spot = Object("Spot" + std::to_string(i), {x, 0, f.along(kSpotAlong)});
        spot["components"].push_back(
            json{{"class", "BoxVolume"}, {"fields", {{"size", Vector({2.5, 1, 2.5})}}}});
        AddComponent(spot, "ZenitkaBuild",
                     json{{"wrapper", kRoot + "/TurretSpots"}, {"zenitka", gunPath(i)}});
        AddComponent(spot, "Renderer", json{{"material", "build_spot"}});
        AddChild(group, std::move(spot));
    }
    return group;
}

json guns(const Battlefield& f) {
    json root = Object("Guns");
    for (int i = 0; i < kLines; ++i) {
        double side = i == 0 ? -1.0 : 1.0;
        double x = f.laneX[static_cast<size_t>(i)] + side * (f.laneWidth / 2 + kSpotBesideLane);
        json gun = Object("Gun" + std::to_string(i), {x, 0, f.along(kSpotAlong)});
        SetActive(gun, false);
        gun["components"].push_back(
            json{{"class", "SphereVolume"},
                 {"fields", {{"radius", kGunReach}, {"isTrigger", true}, {"layer", kReachLayer}}}});
        AddComponent(gun, "Animator", json{{"controller", "turret"}});
        AddComponent(gun, "AudioSource", json{{"clip", "turret_shot"}, {"volume", 0.6}});
        const std::string self = gunPath(i);
        AddComponent(gun, "ZenitkaCombat",
                     json{{"_shootParticle", self + "/Tower/Muzzle"},
                          {"_tower", self + "/Tower"},
                          {"lifeTimeWrapper", self + "/LifeBar"},
                          {"lifeTimeProgress", self + "/LifeBar"},
                          {"_transform", self}});
        json tower = Object("Tower", {0, 1.2, 0});
        AddChild(tower, Effect("Muzzle", {{"burst", 4},
                                          {"loop", false},
                                          {"duration", 0.1},
                                          {"lifetime", 0.15},
                                          {"speed", 12},
                                          {"color", ColourJson(kSparks)}}));
        AddChild(gun, std::move(tower));
        json bar = Object("LifeBar", {0, 2.5, 0});
        AddComponent(bar, "Image", json{{"sprite", "life_bar"}, {"fillMethod", "horizontal"}});
        AddChild(gun, std::move(bar));
        AddChild(root, std::move(gun));
    }
    return root;
}

json turret() {
    json o = Object("Turret");
    AddComponent(o, "Turret",
                 json{{"_damageDisplayText", kUi + "/TurretStats/Damage"},
                      {"_attackTimerDisplayText", kUi + "/TurretStats/Interval/Value"},
                      {"_attackTimerisActiveObject", kUi + "/TurretStats/Interval"},
                      {"_turret", json::array({gunPath(0), gunPath(1)})}});
    return o;
}

// ---- artillery ----
constexpr int kTowers = 4;
std::string towerPath(int i) {
    return kRoot + "/Towers/Tower" + std::to_string(i);
}
Vec3 towerPlace(int i, const Battlefield& f) {
    int lane = i % 2;
    double side = lane == 0 ? -1.0 : 1.0;
    double x = f.laneX[static_cast<size_t>(lane)] + side * (f.laneWidth / 2 + kTowerBesideLane);
    return {x, 0, f.along(i < 2 ? 0.27 : 0.4)};
}

json towers(const Battlefield& f) {
    json root = Object("Towers");
    for (int i = 0; i < kTowers; ++i) {
        json t = Object("Tower" + std::to_string(i), towerPlace(i, f));
        SetActive(t, false);
        AddComponent(t, "Animator", json{{"controller", "mortar"}});
        AddComponent(t, "AudioSource", json{{"clip", "mortar"}, {"volume", 0.7}});
        AddComponent(t, "Mortira", json{{"particle", towerPath(i) + "/Shell"}, {"_animator", towerPath(i)}});
        // The shell bursts above the tower's lane further up and rains down on what walks there.
        int lane = i % 2;
        Vec3 at = towerPlace(i, f);
        Vec3 over{f.laneX[static_cast<size_t>(lane)] - at[0], kShellHeight,
                  f.along(i < 2 ? 0.7 : 0.85) - at[2]};
        json shell = Object("Shell", over);
        AddComponent(shell, "ParticleEffect",
                     json{{"burst", 40},
                          {"loop", false},
                          {"duration", 0.2},
                          {"lifetime", 2.0},
                          {"speed", 4},
                          {"direction", Vector({0, -1, 0})},
                          {"spread", 35},
                          {"gravity", 6},
                          {"collision", true},
                          {"collisionLayers", kParticleLayers},
                          {"size", 0.3},
                          {"color", ColourJson(kShellFire)}});
        AddComponent(shell, "ParticleCollisionDamage");
        AddChild(t, std::move(shell));
        AddChild(root, std::move(t));
    }
    return root;
}

json markers(const Battlefield& f) {
    json root = Object("TowerMarkers");
    for (int i = 0; i < kTowers; ++i) {
        json m = Object("Marker" + std::to_string(i), towerPlace(i, f));
        AddComponent(m, "Renderer", json{{"material", "tower_place"}});
        AddChild(root, std::move(m));
    }
    return root;
}

json artillery() {
    json o = Object("Artillery");
    json towersList = json::array(), markersList = json::array(), shells = json::array(),
         mortars = json::array();
    for (int i = 0; i < kTowers; ++i) {
        towersList.push_back(towerPath(i));
        markersList.push_back(kRoot + "/TowerMarkers/Marker" + std::to_string(i));
        shells.push_back(towerPath(i) + "/Shell");
        mortars.push_back(towerPath(i));
    }
    AddComponent(o, "AddTowers",
                 json{{"_mainTowerButtonsWrapper", kUi + "/TowersPanel"},
                      {"towersObject", std::move(towersList)},
                      {"towersSprites", std::move(markersList)},
                      {"button", kUi + "/TowersButton"},
                      {"_buttonCostImages",
                       json::array({kUi + "/TowersPanel/BuyTower", kUi + "/TowersPanel/BuyTower/Coin"})},
                      {"_buttonCostText", kUi + "/TowersPanel/BuyTower/Cost"}});
    AddComponent(
        o, "Artillery",
        json{{"_damageDisplayText", kUi + "/ArtilleryStats/Damage"}, {"_particleDamage", std::move(shells)}});
    // The firing interval on an object of its own: a timed upgrade steps every upgradable controller its
    // target carries, and the damage and the interval have an upgrade each.
    json interval = Object("AttackInterval");
    AddComponent(interval, "ArtilleryAttackTImer", json{{"_artillery", std::move(mortars)}});
    AddChild(o, std::move(interval));
    return o;
}

// ---- close defence at the base ----
json closeDefence(const Battlefield& f) {
    json root = Object("CloseDefence");
    for (int i = 0; i < kLines; ++i) {
        // Beside the enemies' way where it leaves the lane, spraying up it into those coming down.
        const size_t lane = static_cast<size_t>(i);
        const double side = f.outward(lane);
        const double fx = f.innerPathX(lane) + side * kFlameBesidePath;
        const double fz = f.baseZ + kFlameFromBase;
        const double aimX = f.cuttingPathX(lane, kFlameAimAlong) - fx, aimZ = kFlameAimAlong - fz;
        json flame = Object("Flamethrower" + std::to_string(i), {fx, 0.5, fz});
        AddComponent(flame, "ParticleEffect",
                     json{{"rate", 30},
                          {"lifetime", 0.7},
                          {"speed", 9},
                          {"spread", 14},
                          {"direction", Vector({aimX, 0, aimZ})},
                          {"collision", true},
                          {"collisionLayers", kParticleLayers},
                          {"collisionRadius", 0.3},
                          {"size", 0.35},
                          {"color", ColourJson(kFlame)},
                          {"playOnAwake", true},
                          {"loop", true}});
        json anim{{"class", "Animator"}, {"enabled", false}, {"fields", {{"controller", "flamethrower"}}}};
        flame["components"].push_back(std::move(anim));
        AddComponent(flame, "FiremanCombat");
        AddChild(root, std::move(flame));
        // On the reach layer: the flames and the spells' particles fly through it to the enemies.
        json spikes = Object("Bayonet" + std::to_string(i), {f.laneX[lane], 0, f.baseZ + kBayonetFromBase});
        spikes["components"].push_back(
            json{{"class", "BoxVolume"},
                 {"fields",
                  {{"size", Vector({f.laneWidth, 1.5, 1})}, {"isTrigger", true}, {"layer", kReachLayer}}}});
        AddComponent(spikes, "Bayonet");
        AddChild(root, std::move(spikes));
    }
    return root;
}

// ---- screens of the defenders ----

// A button of the left column: its icon over its caption, on a plate of its own colour.
json sideButton(const std::string& name, int row, const std::string& icon, const std::string& caption,
                const Colour& colour, json binding) {
    json o = Widget(
        name, Rect({0, 0, 0}, kSideInset, kSideButtonsY + row * kSideButtonStep, kSideButton, kSideButton));
    AddComponent(o, "Image", json{{"sprite", "button"}, {"color", ColourJson(colour)}});
    AddComponent(o, "Button", json{{"onClick", json::array({std::move(binding)})}});
    AddChild(o, Icon("Icon", Rect({0.5, 0.5, 0}, 0, -14, 66, 66), icon));
    AddChild(o, Label("Caption", Rect({0.5, 1, 0}, 0, -22, kSideButton, 36), caption, 28));
    return o;
}

// A sheet `height` tall along the bottom of a portrait screen, just over the spell bar: spells stay at hand.
json SheetRect(double height) {
    return At(0.5, 1, 0, -kSheetOverSpellBar - height / 2, kSheetWidth, height);
}
// A panel `height` tall at the bottom left of a landscape screen, beside the lanes and under the top bar.
json SidePanelRect(double height) {
    return At(0, 1, kSheetMargin + kSidePanelWidth / 2, -kSheetMargin - height / 2, kSidePanelWidth, height);
}

json defendersUi() {
    json ui = Widget("DefendersUI", json{{"anchorMin", Vector({0, 0, 0})},
                                         {"anchorMax", Vector({1, 1, 0})},
                                         {"sizeDelta", Vector({0, 0, 0})}});
    for (int i = 0; i < kLines; ++i)
        AddChild(ui,
                 sideButton("UnitsButton" + std::to_string(i), i, "sword", kLineButtonCaptions[i],
                            LineColoursOf(i).tunic, Binding("AddWarriors.ActivateWarriorButtonsWrapper", i)));
    AddChild(ui, sideButton("TowersButton", kLines, "mortar", "TOWERS", kTowerButton,
                            Binding("AddTowers.ActivateTowerButtonsWrapper", 0)));

    // The unit panel: the chosen line's upgrades above, the squad below. The fight runs on while it is open,
    // so it leaves the fight in sight: a sheet along the bottom, or a panel at the left of a landscape
    // screen.
    json units = Panel("AddWarriorsPanel", SheetRect(kUnitsPanelHeight), false);
    AddLandscape(units, SidePanelRect(kUnitsPanelHeight));
    AddChild(units, linePanel(0));
    AddChild(units, linePanel(1));
    AddChild(units, Label("SquadCaption", Rect({0.5, 0, 0}, -300, 545, 260, 50), "SQUAD", 32, kMuted));
    AddChild(units, Label("SquadLevel", Rect({0.5, 0, 0}, -300, 605, 200, 80), "1", 60));
    AddChild(units, Label("SquadSize", Rect({0.5, 0, 0}, 110, 580, 660, 80), "", 36));
    AddChild(units,
             PriceButton("BuyUnit", Rect({0.5, 0, 0}, -220, 760, 400, 170), "ADD UNIT", kGreen,
                         Binding("AddWarriors.AddUnit"), "Cost", std::to_string(squads::kUnitPrice), "coin"));
    AddChild(units, AdButton("AdsUnit", Rect({0.5, 0, 0}, 220, 760, 400, 170), "FREE UNIT"));
    AddChild(units, CloseButton(Binding("AddWarriors.DiactivateUI")));
    AddChild(ui, std::move(units));

    json towersPanel = Panel("TowersPanel", SheetRect(kTowersPanelHeight), false);
    AddLandscape(towersPanel, SidePanelRect(kTowersSidePanelHeight));
    AddChild(towersPanel, Label("Title", Rect({0.5, 0, 0}, 0, 80, 700, 90), "ARTILLERY TOWER", 56));
    AddChild(towersPanel, Label("Description", Rect({0.5, 0, 0}, 0, 180, 800, 60),
                                "A mortar beside the lanes that shells them by itself.", 34, kMuted));
    AddChild(towersPanel, PriceButton("BuyTower", Rect({0.5, 0, 0}, -210, 380, 380, 170), "BUILD", kGreen,
                                      Binding("AddTowers.AddTower"), "Cost", "2000", "coin"));
    AddChild(towersPanel, AdButton("AdsTower", Rect({0.5, 0, 0}, 210, 380, 380, 170), "FREE"));
    AddChild(towersPanel, CloseButton(Binding("AddTowers.DiactivateUI")));
    AddChild(ui, std::move(towersPanel));

    // The weapon numbers; the timed upgrades' panel shows them.
    json turretStats = Widget("TurretStats", Rect({0.5, 0.5, 0}, 0, 0, 600, 200));
    SetActive(turretStats, false);
    AddChild(turretStats, Label("Damage", Rect({0.5, 0.5, 0}, 0, -50, 500, 70), "10"));
    json interval = Widget("Interval", Rect({0.5, 0.5, 0}, 0, 50, 500, 70));
    AddChild(interval, Label("Value", Rect({0.5, 0.5, 0}, 0, 0, 500, 70), "0.50"));
    AddChild(turretStats, std::move(interval));
    AddChild(ui, std::move(turretStats));
    json artilleryStats = Widget("ArtilleryStats", Rect({0.5, 0.5, 0}, 0, 0, 600, 100));
    SetActive(artilleryStats, false);
    AddChild(artilleryStats, Label("Damage", Rect({0.5, 0.5, 0}, 0, 0, 500, 70), "11"));
    AddChild(ui, std::move(artilleryStats));
    return ui;
}

}  // namespace

void AddDefenders(json& objects, json& templates) {
    (void)templates;
    const Battlefield f = ReadBattlefield(objects, "the defenders", kLines);
    bool wallet = false;
    for (const json& o : objects) wallet = wallet || hasClass(o, "Wallet");
    if (!wallet) {
        json w = Object("Wallet");
        AddComponent(w, "Wallet");
        objects.push_back(std::move(w));
    }
    json keeper = Object("TimeLastSession");
    AddComponent(keeper, "TimeLastSession");
    objects.push_back(std::move(keeper));

    json root = Object(kRoot);
    for (int line = 0; line < kLines; ++line) AddChild(root, squadLine(line, f));
    AddChild(root, addWarriors());
    AddChild(root, turret());
    AddChild(root, turretSpots(f));
    AddChild(root, guns(f));
    AddChild(root, artillery());
    AddChild(root, towers(f));
    AddChild(root, markers(f));
    AddChild(root, closeDefence(f));
    objects.push_back(std::move(root));

    InsertBeforeWindows(NeedPath(objects, kScreen, "the defenders"), defendersUi());
    // A window opened from the buttons on the right closes the unit or tower panel first: two panels never
    // stand one over the other.
    for (const char* button : {"UpgradeButton", "ShopButton", "ExchangeButton", "FreeGoldButton"})
        if (json* b = FindPath(objects, kScreen + "/" + button))
            for (json& c : (*b)["components"])
                if (c.value("class", "") == "Button") {
                    json& onClick = c["fields"]["onClick"];
                    onClick.insert(onClick.begin(),
                                   {Binding("AddWarriors.DiactivateUI"), Binding("AddTowers.DiactivateUI")});
                }
}

}  // namespace lh::scenegen
