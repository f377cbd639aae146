#include "scenegen/defenders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace lh::scenegen {

namespace {

// ---- squads: six groups per line, three units a group (the back one ranged) ----
constexpr int kLines = 2;
constexpr int kGroups = 6;
constexpr int kUnitsPerGroup = 3;
constexpr int kIdsPerLine = 30;          // line 0 has ids 1..18, line 1 ids 31..48: unique, some above 36
constexpr double kFrontFromBase = 0.62;  // group 0 stands this fraction of the way from the base to the spawn line
constexpr double kGroupSpacing = 3.0;    // later groups stand behind it, toward the base
constexpr double kUnitReach = 3.0;       // edge of a unit's hit volume: enemies fight within 3 units
constexpr int kStatsRows = 61;           // a stats row for every line level up to 60
constexpr int kResearchRows = 60;        // a research row for every line level up to 59

// ---- research by level: seconds at first, hours late ----
constexpr double kFirstResearch = 10.0;  // seconds at level 0
constexpr double kResearchGrowth = 1.16;  // per level: about 12 s at level 1, 2 min at 16, 3.5 h at 58
constexpr double kFirstPrice = 150.0;
constexpr double kPriceGrowth = 1.09;
constexpr int kFirstGemPrice = 2;

// ---- weapons ----
constexpr double kSpotBesideLane = 3.0;  // build spots stand this far outside a lane's edge
constexpr double kSpotAlong = 0.4;       // fraction of the way from the base to the spawn line
constexpr double kGunReach = 9.0;
constexpr double kTowerBesideLane = 4.0;
constexpr double kShellHeight = 7.0;
constexpr double kFlameFromBase = 2.0;
constexpr double kBayonetFromBase = 4.5;

// Reach volumes stay out of tap rays and of the shells' and flames' particles, which hit bodies only.
constexpr int kReachLayer = 2;
constexpr int kParticleLayers = ~(1 << kReachLayer);

const std::string kRoot = "Defenders";
const std::string kUi = "Canvas/DefendersUI";

// ---- reading the battlefield ----
const json& rootNamed(const json& objects, const std::string& name) {
    for (const json& o : objects)
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("scenegen: the defenders need a root object " + name);
}
Vec3 positionOf(const json& o) {
    Vec3 p{0, 0, 0};
    if (o.contains("transform") && o["transform"].contains("position"))
        for (int i = 0; i < 3; ++i) p[static_cast<size_t>(i)] = o["transform"]["position"][static_cast<size_t>(i)].get<double>();
    return p;
}
double scaleX(const json& o) {
    if (o.contains("transform") && o["transform"].contains("scale")) return o["transform"]["scale"][0].get<double>();
    return 1.0;
}

struct Field {
    std::vector<double> laneX;
    double laneWidth = 5.0;
    double baseZ = 0.0;
    double spawnZ = 36.0;
    double along(double fraction) const { return baseZ + (spawnZ - baseZ) * fraction; }
};

Field readField(const json& objects) {
    Field f;
    // The lane strips are "Lane0", "Lane1", ...; the crossing bands beside them are no lanes.
    for (const json& lane : rootNamed(objects, "Lanes").at("children")) {
        const std::string name = lane.value("name", "");
        if (name.size() < 5 || name.compare(0, 4, "Lane") != 0 || !std::isdigit(static_cast<unsigned char>(name[4]))) continue;
        f.laneX.push_back(positionOf(lane)[0]);
        f.laneWidth = scaleX(lane);
    }
    if (f.laneX.size() < static_cast<size_t>(kLines)) throw std::runtime_error("scenegen: the defenders need two lanes");
    f.baseZ = positionOf(rootNamed(objects, "Base"))[2];
    const json& points = rootNamed(objects, "SpawnPoints");
    f.spawnZ = points.contains("children") ? positionOf(points["children"][0])[2] : positionOf(points)[2];
    return f;
}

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
    json c{{"class", "BoxVolume"},
           {"fields", {{"size", Vector({edge, 2, edge})}, {"isTrigger", true}}}};
    if (layer != 0) c["fields"]["layer"] = layer;
    if (!enabled) c["enabled"] = false;
    return c;
}

json Rect(const Vec3& anchor, double x, double y, double w, double h) {
    return json{{"anchorMin", Vector({anchor[0], anchor[1], 0})}, {"anchorMax", Vector({anchor[0], anchor[1], 0})},
                {"anchoredPosition", Vector({x, y, 0})}, {"sizeDelta", Vector({w, h, 0})}};
}
json Widget(const std::string& name, json rect) {
    json o{{"name", name}};
    AddComponent(o, "RectTransform", std::move(rect));
    return o;
}
json Label(const std::string& name, json rect, const std::string& text, int fontSize = 44) {
    json o = Widget(name, std::move(rect));
    AddComponent(o, "Text", json{{"text", text}, {"fontSize", fontSize}});
    return o;
}
json Binding(const std::string& call, const json& arg = nullptr, const std::string& target = "") {
    json b{{"call", call}};
    if (!arg.is_null()) b["arg"] = arg;
    if (!target.empty()) b["target"] = target;
    return b;
}
// A button with its art and caption. An empty call leaves it unbound: the rewarded-ad buttons get their
// placement binding with the ad broker.
json ButtonWidget(const std::string& name, json rect, const std::string& caption, json binding) {
    json o = Widget(name, std::move(rect));
    AddComponent(o, "Image", json{{"sprite", "button"}});
    AddComponent(o, "Button", binding.is_null() ? json::object() : json{{"onClick", json::array({std::move(binding)})}});
    AddChild(o, Label("Caption", Rect({0.5, 0.5, 0}, 0, 0, 300, 80), caption, 40));
    return o;
}
json Panel(const std::string& name, json rect, bool active) {
    json o = Widget(name, std::move(rect));
    AddComponent(o, "Image", json{{"sprite", "panel"}, {"color", json::array({0.1, 0.12, 0.16, 0.92})}});
    if (!active) SetActive(o, false);
    return o;
}

// ---- squads ----
std::string linePath(int line) { return kRoot + "/SquadLine" + std::to_string(line); }
std::string unitPath(int line, int group, int k) {
    return linePath(line) + "/Group" + std::to_string(group) + "/Unit" + std::to_string(k);
}
int unitId(int line, int group, int k) { return 1 + line * kIdsPerLine + group * kUnitsPerGroup + k; }

json warriorUnit(int line, int group, int k, const Field& f) {
    const bool ranged = k == kUnitsPerGroup - 1;
    const bool inPlay = group == 0;
    const double z = f.along(kFrontFromBase) - group * kGroupSpacing - (ranged ? 1.2 : 0.0);
    const double x = f.laneX[static_cast<size_t>(line)] + (ranged ? 0.0 : (k == 0 ? -1.2 : 1.2));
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
                {"_health", 21}};
    if (ranged) AddComponent(u, "AudioSource", json{{"clip", "shot"}, {"volume", 0.5}});
    AddComponent(u, "WarriorAttack_1", std::move(fields));
    json body = Object("Body");
    AddComponent(body, "Animator", json{{"controller", ranged ? "archer" : "warrior"}});
    if (!inPlay) SetActive(body, false);
    AddChild(u, std::move(body));
    AddChild(u, Effect("StrikeFx", {{"burst", 6}, {"loop", false}, {"duration", 0.2}, {"lifetime", 0.3}, {"spread", 40}}));
    AddChild(u, Effect("UpgradeFx", {{"burst", 12}, {"loop", false}, {"duration", 0.3}, {"lifetime", 0.8},
                                     {"direction", Vector({0, 1, 0})}, {"spread", 30}, {"speed", 2}}));
    AddChild(u, Effect("DeadFx", {{"burst", 20}, {"loop", false}, {"duration", 0.3}, {"lifetime", 1.0}, {"spread", 90},
                                  {"gravity", 4}}));
    return u;
}

// Attack grows by level, the swing pause shortens to a floor.
json statsTable() {
    json rows = json::array();
    for (int i = 0; i < kStatsRows; ++i) {
        double pause = std::max(0.6, 1.2 - 0.01 * i);
        rows.push_back(json{{"Health", 21}, {"Attack", 4 + 2 * i + i * i / 20}, {"AttackTimer", Round(pause)}});
    }
    return rows;
}
json researchTable() {
    json rows = json::array();
    for (int i = 0; i < kResearchRows; ++i) {
        double seconds = std::round(kFirstResearch * std::pow(kResearchGrowth, i));
        double price = std::round(kFirstPrice * std::pow(kPriceGrowth, i) / 10.0) * 10.0;
        rows.push_back(json{{"Price", static_cast<int>(price)}, {"GemPrice", kFirstGemPrice + i / 2},
                            {"TimeResearch", seconds}});
    }
    return rows;
}

json squadLine(int line, const Field& f) {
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
                      {"_buttonCostImages", json::array({ui + "/Idle/Upgrade"})}});
    for (int g = 0; g < kGroups; ++g) {
        json group = Object("Group" + std::to_string(g));
        for (int k = 0; k < kUnitsPerGroup; ++k) AddChild(group, warriorUnit(line, g, k, f));
        AddChild(o, std::move(group));
    }
    return o;
}

// The upgrade panel of one line inside the unit panel: numbers, the idle group (paid and free research),
// the research group (timer, bar, gem finish, ad cut).
json linePanel(int line) {
    const std::string self = linePath(line);
    json p = Widget("Line" + std::to_string(line) + "Panel", Rect({0.5, 0.5, 0}, 0, -150, 900, 700));
    if (line != 0) SetActive(p, false);
    AddChild(p, Label("Title", Rect({0.5, 1, 0}, 0, -50, 800, 80), line == 0 ? "LEFT LANE" : "RIGHT LANE", 52));
    AddChild(p, Label("Level", Rect({0.5, 1, 0}, -300, -140, 200, 70), "1"));
    AddChild(p, Label("Attack", Rect({0.5, 1, 0}, -80, -140, 200, 70), "0"));
    AddChild(p, Label("NextAttack", Rect({0.5, 1, 0}, 80, -140, 160, 70), "+0"));
    AddChild(p, Label("Armor", Rect({0.5, 1, 0}, 240, -140, 160, 70), "0"));
    AddChild(p, Label("NextArmor", Rect({0.5, 1, 0}, 360, -140, 120, 70), "+3"));
    json idle = Widget("Idle", Rect({0.5, 0.5, 0}, 0, -60, 880, 200));
    json upgrade = ButtonWidget("Upgrade", Rect({0.5, 0.5, 0}, -220, 0, 400, 160), "UPGRADE",
                                Binding("WarriorsCoreUpgrade.Upgrade", nullptr, self));
    AddChild(upgrade, Label("Price", Rect({0.5, 0, 0}, 0, 30, 300, 60), "0", 36));
    AddChild(idle, std::move(upgrade));
    AddChild(idle, ButtonWidget("FreeUpgrade", Rect({0.5, 0.5, 0}, 220, 0, 400, 160), "FREE", nullptr));
    AddChild(p, std::move(idle));
    json research = Widget("Research", Rect({0.5, 0.5, 0}, 0, -60, 880, 260));
    SetActive(research, false);
    AddChild(research, Label("Timer", Rect({0.5, 1, 0}, 0, -30, 400, 70), "0:00:00"));
    json bar = Widget("Progress", Rect({0.5, 1, 0}, 0, -90, 800, 30));
    AddComponent(bar, "ProgressBar");
    AddChild(research, std::move(bar));
    json gems = ButtonWidget("GemFinish", Rect({0.5, 0, 0}, -220, 80, 400, 140), "FINISH",
                             Binding("WarriorsCoreUpgrade.GemUpgradeProcess", nullptr, self));
    AddChild(gems, Label("GemPrice", Rect({0.5, 0, 0}, 0, 25, 300, 60), "0", 36));
    AddChild(research, std::move(gems));
    AddChild(research, ButtonWidget("AdCut", Rect({0.5, 0, 0}, 220, 80, 400, 140), "SPEED UP", nullptr));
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
                      {"_buttonCostImages", json::array({ui + "/BuyUnit"})},
                      {"_buttonCostText", ui + "/BuyUnit/Cost"}});
    return o;
}

// ---- turret guns ----
std::string gunPath(int i) { return kRoot + "/Guns/Gun" + std::to_string(i); }

json turretSpots(const Field& f) {
    json group = Object("TurretSpots");
    SetActive(group, false);  // the turret spell shows it
    for (int i = 0; i < kLines; ++i) {
        double side = i == 0 ? -1.0 : 1.0;
        double x = f.laneX[static_cast<size_t>(i)] + side * (f.laneWidth / 2 + kSpotBesideLane);
        json spot = Object("Spot" + std::to_string(i), {x, 0, f.along(kSpotAlong)});
        spot["components"].push_back(json{{"class", "BoxVolume"}, {"fields", {{"size", Vector({2.5, 1, 2.5})}}}});
        AddComponent(spot, "ZenitkaBuild", json{{"wrapper", kRoot + "/TurretSpots"}, {"zenitka", gunPath(i)}});
        AddComponent(spot, "Renderer", json{{"material", "build_spot"}});
        AddChild(group, std::move(spot));
    }
    return group;
}

json guns(const Field& f) {
    json root = Object("Guns");
    for (int i = 0; i < kLines; ++i) {
        double side = i == 0 ? -1.0 : 1.0;
        double x = f.laneX[static_cast<size_t>(i)] + side * (f.laneWidth / 2 + kSpotBesideLane);
        json gun = Object("Gun" + std::to_string(i), {x, 0, f.along(kSpotAlong)});
        SetActive(gun, false);
        gun["components"].push_back(json{{"class", "SphereVolume"},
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
        AddChild(tower, Effect("Muzzle", {{"burst", 4}, {"loop", false}, {"duration", 0.1}, {"lifetime", 0.15}, {"speed", 12}}));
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
std::string towerPath(int i) { return kRoot + "/Towers/Tower" + std::to_string(i); }
Vec3 towerPlace(int i, const Field& f) {
    int lane = i % 2;
    double side = lane == 0 ? -1.0 : 1.0;
    double x = f.laneX[static_cast<size_t>(lane)] + side * (f.laneWidth / 2 + kTowerBesideLane);
    return {x, 0, f.along(i < 2 ? 0.12 : 0.28)};
}

json towers(const Field& f) {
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
        Vec3 over{f.laneX[static_cast<size_t>(lane)] - at[0], kShellHeight, f.along(i < 2 ? 0.7 : 0.85) - at[2]};
        json shell = Object("Shell", over);
        AddComponent(shell, "ParticleEffect",
                     json{{"burst", 40}, {"loop", false}, {"duration", 0.2}, {"lifetime", 2.0}, {"speed", 4},
                          {"direction", Vector({0, -1, 0})}, {"spread", 35}, {"gravity", 6}, {"collision", true},
                          {"collisionLayers", kParticleLayers}});
        AddComponent(shell, "ParticleCollisionDamage");
        AddChild(t, std::move(shell));
        AddChild(root, std::move(t));
    }
    return root;
}

json markers(const Field& f) {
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
    json towersList = json::array(), markersList = json::array(), shells = json::array(), mortars = json::array();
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
                      {"_buttonCostImages", json::array({kUi + "/TowersPanel/BuyTower"})},
                      {"_buttonCostText", kUi + "/TowersPanel/BuyTower/Cost"}});
    AddComponent(o, "Artillery", json{{"_damageDisplayText", kUi + "/ArtilleryStats/Damage"}, {"_particleDamage", std::move(shells)}});
    AddComponent(o, "ArtilleryAttackTImer", json{{"_artillery", std::move(mortars)}});
    return o;
}

// ---- close defence at the base ----
json closeDefence(const Field& f) {
    json root = Object("CloseDefence");
    for (int i = 0; i < kLines; ++i) {
        double x = f.laneX[static_cast<size_t>(i)];
        json flame = Object("Flamethrower" + std::to_string(i), {x, 0.5, f.baseZ + kFlameFromBase});
        AddComponent(flame, "ParticleEffect",
                     json{{"rate", 12}, {"lifetime", 0.6}, {"speed", 9}, {"spread", 12}, {"collision", true},
                          {"collisionLayers", kParticleLayers},
                          {"playOnAwake", true}, {"loop", true}});
        json anim{{"class", "Animator"}, {"enabled", false}, {"fields", {{"controller", "flamethrower"}}}};
        flame["components"].push_back(std::move(anim));
        AddComponent(flame, "FiremanCombat");
        AddChild(root, std::move(flame));
        json spikes = Object("Bayonet" + std::to_string(i), {x, 0, f.baseZ + kBayonetFromBase});
        spikes["components"].push_back(json{{"class", "BoxVolume"},
                                            {"fields", {{"size", Vector({f.laneWidth, 1.5, 1})}, {"isTrigger", true}}}});
        AddComponent(spikes, "Bayonet");
        AddChild(root, std::move(spikes));
    }
    return root;
}

// ---- screens of the defenders ----
json defendersUi() {
    json ui = Widget("DefendersUI", json{{"anchorMin", Vector({0, 0, 0})}, {"anchorMax", Vector({1, 1, 0})},
                                         {"sizeDelta", Vector({0, 0, 0})}});
    for (int i = 0; i < kLines; ++i)
        AddChild(ui, ButtonWidget("UnitsButton" + std::to_string(i),
                                  Rect({i == 0 ? 0.0 : 1.0, 0.5, 0}, i == 0 ? 130 : -130, -300, 220, 160), "UNITS",
                                  Binding("AddWarriors.ActivateWarriorButtonsWrapper", i)));
    AddChild(ui, ButtonWidget("TowersButton", Rect({0.5, 0, 0}, 0, 420, 300, 150), "TOWERS",
                              Binding("AddTowers.ActivateTowerButtonsWrapper", 0)));

    json units = Panel("AddWarriorsPanel", Rect({0.5, 0.5, 0}, 0, 0, 960, 1500), false);
    AddChild(units, Label("SquadLevel", Rect({0.5, 1, 0}, -300, -80, 200, 80), "1", 52));
    AddChild(units, Label("SquadSize", Rect({0.5, 1, 0}, 100, -80, 640, 80), "", 36));
    json buy = ButtonWidget("BuyUnit", Rect({0.5, 1, 0}, -220, -260, 400, 180), "ADD UNIT", Binding("AddWarriors.AddUnit"));
    AddChild(buy, Label("Cost", Rect({0.5, 0, 0}, 0, 30, 300, 60), "500", 36));
    AddChild(units, std::move(buy));
    AddChild(units, ButtonWidget("AdsUnit", Rect({0.5, 1, 0}, 220, -260, 400, 180), "FREE UNIT", nullptr));
    AddChild(units, linePanel(0));
    AddChild(units, linePanel(1));
    AddChild(units, ButtonWidget("Close", Rect({1, 1, 0}, -70, -70, 110, 110), "X", Binding("AddWarriors.DiactivateUI")));
    AddChild(ui, std::move(units));

    json towersPanel = Panel("TowersPanel", Rect({0.5, 0.5, 0}, 0, 0, 900, 600), false);
    AddChild(towersPanel, Label("Title", Rect({0.5, 1, 0}, 0, -60, 800, 80), "ARTILLERY TOWER", 52));
    json buyTower = ButtonWidget("BuyTower", Rect({0.5, 0.5, 0}, -210, -40, 380, 180), "BUILD", Binding("AddTowers.AddTower"));
    AddChild(buyTower, Label("Cost", Rect({0.5, 0, 0}, 0, 30, 300, 60), "2000", 36));
    AddChild(towersPanel, std::move(buyTower));
    AddChild(towersPanel, ButtonWidget("AdsTower", Rect({0.5, 0.5, 0}, 210, -40, 380, 180), "FREE", nullptr));
    AddChild(towersPanel, ButtonWidget("Close", Rect({1, 1, 0}, -70, -70, 110, 110), "X", Binding("AddTowers.DiactivateUI")));
    AddChild(ui, std::move(towersPanel));

    // The weapon numbers; the timed upgrades' panel shows them.
    json turretStats = Widget("TurretStats", Rect({0.5, 0.5, 0}, 0, 0, 600, 200));
    SetActive(turretStats, false);
    AddChild(turretStats, Label("Damage", Rect({0.5, 0.5, 0}, 0, 50, 500, 70), "10"));
    json interval = Widget("Interval", Rect({0.5, 0.5, 0}, 0, -50, 500, 70));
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
    const Field f = readField(objects);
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

    for (json& o : objects)
        if (o.value("name", "") == "Canvas") AddChild(o, defendersUi());
}

}  // namespace lh::scenegen
