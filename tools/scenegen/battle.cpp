#include "scenegen/battle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "game/battle/spawn_tuning.h"
#include "scenegen/tables.h"

namespace lh::scenegen {

namespace {

// ================================================================ the numbers a designer retunes

// ---- ordinary enemies: one template per level (assets/tables/enemies.csv); levels past the last reuse it
// ---- A clone multiplies the template's health by (1 + level) and adds attack x level / 2 to its attack, so
// the table only adds the growth of the enemy itself on top of that.
constexpr int kEnemyLevels = 40;
constexpr double kEnemySpeed = spawning::kNormalSpeed;  // the spawner sets it again on every template
constexpr double kEnemyTurnSpeed = 540.0;               // degrees per second, to face where they walk
// A level's template brings `enemies_per_spawn` enemies with every clone, stood in ranks of five across the
// crossing at the spawn line and centred on the spawn point. Five ranks fill the crossing's depth, so a
// group larger than that would stand beside the walkable ground.
constexpr int kGroupFiles = 5;
constexpr int kGroupRanks = 5;
constexpr int kMaxEnemiesPerSpawn = kGroupFiles * kGroupRanks;
constexpr double kGroupSpacing = 1.1;  // between neighbours' centres: wider than the largest body

// ---- bosses (assets/tables/bosses.csv), in order of appearance: one with every kLevelUpsPerBoss-th
// level-up, the last one again after the list ----
using spawning::kLevelUpsPerBoss;

// ---- the tutorial's three waves: weak enemies that teach the first taps ----
struct TutorialEnemy {
    const char* name;
    int health;
    int attack;
};
constexpr TutorialEnemy kTutorialEnemies[] = {
    {"TutorialSkeleton", 4, 1}, {"TutorialGoblin", 6, 1}, {"TutorialOrc", 9, 2}};
static_assert(std::size(kTutorialEnemies) == spawning::kTutorialWaveDelays.size(),
              "one template per tutorial wave the spawner times");
constexpr double kTutorialCadence = 1.5;

// ---- the base ----
constexpr int kBaseHealth = 20;
constexpr double kGateWidth = 13.0;  // across the whole crossing in front of the base
constexpr double kGateDepth = 4.0;
constexpr double kGateReach = 2.5;  // the gate's front edge stands this far in front of the base
constexpr double kGateHeight = 3.0;
constexpr double kHudBarsLandscapeX = 160;  // the level and base bars' centre right of the screen's middle
constexpr double kBaseLookScale = 0.75;  // the keep is drawn this size; it must leave the crossing in sight

// ---- the level-table director's scene: its rows in assets/tables/director.csv ----
constexpr int kDirectorRows = 60;  // rows 55 and later are replayed at random past the end
constexpr int kDirectorMaxWaves = 6;
constexpr int kDirectorTierLevels = 10;        // the wave templates grow stronger every ten levels
constexpr int kDirectorSmallestGroup = 2;      // enemies in a group of a level's first wave
constexpr int kDirectorLargestGroup = 5;       // ... one more with every later wave, up to this
constexpr int kDirectorGroupFiles = 3;         // enemies side by side in a rank of a group
constexpr double kDirectorGroupSpacing = 1.3;  // between the members of a group
constexpr int kDirectorBossEvery = 5;          // the level of a boss template: its place in the list x this

// ---- where things are named ----
const std::string kSpawnObject = "Spawn";
const std::string kDirectorObject = "QuestManager";
const std::string kDeathEffect = "DeadParticles";
const std::string kBaseObject = "Base";
const std::string kPointsObject = "SpawnPoints";
// The progress display and the boss banner sit in one group on the game screen, shown while a run is on;
// a scene without a game screen gets them on the canvas itself.
const std::string kHudParents[] = {"Canvas/GameScreen", "Canvas"};
const std::string kHudGroup = "BattleHud";

// ================================================================ looks

enum class Weapon { Sword, Dagger, Axe, Club, Staff };

// A walking figure: legs, body, head and arms, the weapon in the right hand.
struct Figure {
    std::string material;  // also the name of its hit flash, with "_hit"
    double height;         // to the top of the head
    double width;          // shoulders, 1 for a man
    Colour skin, cloth, trim, steel, eyes;
    Weapon weapon;
    bool shield = false;
    bool horns = false;
    bool crown = false;
};

const Colour kGold{0.95, 0.78, 0.25, 1};

json FigureParts(const Figure& f) {
    const double h = f.height / 1.8, w = f.width;
    const double shoulder = 0.25 * w + 0.08 * w;
    json parts = json::array();
    // Each limb's first part sets its pivot (its top centre): hips and shoulders.
    parts.push_back(Part("box", {-0.12 * w, 0.4 * h, 0}, {0.2 * w, 0.8 * h, 0.22 * w}, f.cloth, "leftLeg"));
    parts.push_back(Part("box", {0.12 * w, 0.4 * h, 0}, {0.2 * w, 0.8 * h, 0.22 * w}, f.cloth, "rightLeg"));
    parts.push_back(Part("box", {0, 1.11 * h, 0}, {0.5 * w, 0.62 * h, 0.3 * w}, f.cloth));
    parts.push_back(Part("box", {0, 0.84 * h, 0}, {0.52 * w, 0.08 * h, 0.32 * w}, f.trim));
    const double headY = 1.6 * h, headSize = 0.32 * h;
    parts.push_back(Part("sphere", {0, headY, 0}, {headSize, headSize, headSize}, f.skin, "head"));
    for (double side : {-1.0, 1.0})
        parts.push_back(Part("sphere", {side * 0.06 * h, headY + 0.02 * h, 0.14 * h},
                             {0.05 * h, 0.05 * h, 0.03 * h}, f.eyes, "head"));
    if (f.horns)
        for (double side : {-1.0, 1.0})
            parts.push_back(Part("cone", {side * 0.13 * h, headY + 0.18 * h, 0},
                                 {0.07 * h, 0.2 * h, 0.07 * h}, f.trim, "head", {0, 0, -side * 25}));
    if (f.crown)
        parts.push_back(
            Part("cylinder", {0, headY + 0.15 * h, 0}, {0.26 * h, 0.08 * h, 0.26 * h}, kGold, "head"));
    parts.push_back(Part("box", {-shoulder, 1.12 * h, 0}, {0.14 * w, 0.6 * h, 0.16 * w}, f.skin, "leftArm"));
    if (f.shield)
        parts.push_back(Part("cylinder", {-shoulder - 0.1 * w, 1.0 * h, 0.12 * w}, {0.5 * w, 0.06, 0.5 * w},
                             f.trim, "leftArm", {90, 0, 0}));
    parts.push_back(Part("box", {shoulder, 1.12 * h, 0}, {0.14 * w, 0.6 * h, 0.16 * w}, f.skin, "rightArm"));
    const double handY = 0.84 * h;
    switch (f.weapon) {
        case Weapon::Sword:
            parts.push_back(Part("box", {shoulder, handY + 0.35 * h, 0.12 * h}, {0.06, 0.75 * h, 0.12},
                                 f.steel, "rightArm", {20, 0, 0}));
            break;
        case Weapon::Dagger:
            parts.push_back(Part("box", {shoulder, handY + 0.15 * h, 0.08 * h}, {0.05, 0.32 * h, 0.1},
                                 f.steel, "rightArm", {20, 0, 0}));
            break;
        case Weapon::Axe:
            parts.push_back(Part("cylinder", {shoulder, handY + 0.3 * h, 0.1 * h}, {0.07, 0.9 * h, 0.07},
                                 f.trim, "rightArm", {20, 0, 0}));
            parts.push_back(Part("box", {shoulder, handY + 0.7 * h, 0.25 * h}, {0.06, 0.26 * h, 0.34 * h},
                                 f.steel, "rightArm", {20, 0, 0}));
            break;
        case Weapon::Club:
            parts.push_back(Part("cone", {shoulder, handY + 0.35 * h, 0.1 * h}, {0.22 * h, 0.8 * h, 0.22 * h},
                                 f.trim, "rightArm", {200, 0, 0}));
            break;
        case Weapon::Staff:
            parts.push_back(Part("cylinder", {shoulder, handY + 0.2 * h, 0.08 * h}, {0.06, 1.4 * h, 0.06},
                                 f.trim, "rightArm"));
            parts.push_back(Part("sphere", {shoulder, handY + 0.92 * h, 0.08 * h},
                                 {0.16 * h, 0.16 * h, 0.16 * h}, f.eyes, "rightArm"));
            break;
    }
    return parts;
}

// ---- the kinds of enemy, each a band of levels ----
const Figure kSkeleton{"skeleton",
                       1.75,
                       0.8,
                       {0.9, 0.88, 0.8, 1},
                       {0.72, 0.7, 0.62, 1},
                       {0.45, 0.3, 0.2, 1},
                       {0.55, 0.45, 0.4, 1},
                       {1, 0.15, 0.1, 1},
                       Weapon::Sword};
const Figure kGoblin{"goblin",
                     1.35,
                     0.85,
                     {0.45, 0.7, 0.3, 1},
                     {0.5, 0.35, 0.2, 1},
                     {0.3, 0.22, 0.12, 1},
                     {0.7, 0.7, 0.72, 1},
                     {1, 0.9, 0.2, 1},
                     Weapon::Dagger};
const Figure kOrc{"orc",
                  2.0,
                  1.15,
                  {0.35, 0.5, 0.25, 1},
                  {0.3, 0.22, 0.15, 1},
                  {0.55, 0.4, 0.25, 1},
                  {0.6, 0.6, 0.62, 1},
                  {1, 0.3, 0.1, 1},
                  Weapon::Axe};
const Figure kKnight{"knight",
                     1.9,
                     1.0,
                     {0.62, 0.64, 0.68, 1},
                     {0.6, 0.12, 0.12, 1},
                     {0.85, 0.7, 0.3, 1},
                     {0.85, 0.86, 0.9, 1},
                     {0.2, 0.2, 0.25, 1},
                     Weapon::Sword,
                     true};
const Figure kOgre{"ogre",
                   2.5,
                   1.5,
                   {0.75, 0.6, 0.45, 1},
                   {0.45, 0.32, 0.2, 1},
                   {0.4, 0.28, 0.16, 1},
                   {0.5, 0.5, 0.5, 1},
                   {0.9, 0.8, 0.1, 1},
                   Weapon::Club};

struct KindBand {
    int lastLevel;
    const Figure* figure;
};
const KindBand kKindBands[] = {
    {8, &kSkeleton}, {16, &kGoblin}, {24, &kOrc}, {32, &kKnight}, {kEnemyLevels, &kOgre}};

const Figure& KindAt(int level) {
    for (const KindBand& b : kKindBands)
        if (level <= b.lastLevel) return *b.figure;
    return *std::end(kKindBands)[-1].figure;
}

// ---- the bosses, each a larger, crowned or horned figure ----
struct BossKind {
    const char* name;
    Figure figure;
};

Figure Grown(Figure f, const std::string& material, double scale, bool crown, bool horns) {
    f.material = material;
    f.height *= scale;
    f.width *= scale;
    f.crown = crown;
    f.horns = horns;
    return f;
}

std::vector<BossKind> BossKinds() {
    Figure lich = Grown(kSkeleton, "lich", 1.9, true, false);
    lich.cloth = {0.3, 0.15, 0.4, 1};
    lich.eyes = {0.4, 1, 0.6, 1};
    lich.weapon = Weapon::Staff;
    Figure blackKnight = Grown(kKnight, "blackknight", 1.8, false, true);
    blackKnight.skin = {0.2, 0.2, 0.24, 1};
    blackKnight.cloth = {0.12, 0.12, 0.15, 1};
    blackKnight.eyes = {1, 0.2, 0.1, 1};
    return {{"BossBoneLord", Grown(kSkeleton, "bonelord", 1.9, true, false)},
            {"BossGoblinKing", Grown(kGoblin, "goblinking", 2.3, true, false)},
            {"BossOrcWarchief", Grown(kOrc, "orcwarchief", 1.8, false, true)},
            {"BossBlackKnight", blackKnight},
            {"BossOgreTyrant", Grown(kOgre, "ogretyrant", 1.6, true, true)},
            {"BossLich", lich}};
}

// ================================================================ scene pieces

// Where the battle's display goes, and the path of a part of it.
std::string HudParent(json& objects) {
    for (const std::string& p : kHudParents)
        if (FindPath(objects, p)) return p;
    throw std::runtime_error("scenegen: the battle's display needs a root object 'Canvas'");
}
std::string HudPath(const std::string& parent, const std::string& rest) {
    return parent + "/" + kHudGroup + "/" + rest;
}

std::vector<std::string> SpawnPointPaths(json& objects) {
    std::vector<std::string> paths;
    for (const json& p : NeedPath(objects, kPointsObject, "the battle").value("children", json::array()))
        paths.push_back(kPointsObject + "/" + p.at("name").get<std::string>());
    if (paths.size() < 2) throw std::runtime_error("scenegen: the spawner needs at least two spawn points");
    return paths;
}

json Rect(const Vec3& anchorMin, const Vec3& anchorMax, const Vec3& pivot, const Vec3& position,
          const Vec3& size) {
    return json{{"anchorMin", Vector(anchorMin)},
                {"anchorMax", Vector(anchorMax)},
                {"pivot", Vector(pivot)},
                {"anchoredPosition", Vector(position)},
                {"sizeDelta", Vector(size)}};
}
json Stretched() {
    return Rect({0, 0, 0}, {1, 1, 0}, {0.5, 0.5, 0}, {0, 0, 0}, {0, 0, 0});
}
// A strip hanging from the top edge of the screen, centred, `top` reference pixels down.
json TopStrip(double top, double width, double height) {
    return Rect({0.5, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, {0, top, 0}, {width, height, 0});
}

// A bar with its label written over it, and at its left end the icon `sprite` and a short caption.
json BarWithLabel(const std::string& name, json rect, const Colour& fill, const std::string& text,
                  const std::string& sprite, const std::string& caption) {
    const double h = rect["sizeDelta"][1].get<double>();
    json group = Object(name);
    AddComponent(group, "RectTransform", std::move(rect));
    json icon = Widget("Icon", Rect({0, 0.5, 0}, {0, 0.5, 0}, {0, 0.5, 0}, {4, 0, 0}, {h + 12, h + 12, 0}));
    AddImage(icon, sprite, {1, 1, 1, 1}, false);
    json bar = Object("Bar");
    AddComponent(bar, "RectTransform", Stretched());
    AddComponent(bar, "ProgressBar",
                 {{"color", ColourJson(fill)}, {"backgroundColor", ColourJson({0.08, 0.08, 0.1, 0.7})}});
    AddChild(group, std::move(bar));
    json label = Object("Label");
    AddComponent(label, "RectTransform", Stretched());
    AddComponent(label, "Text", {{"text", text}, {"fontSize", 32}, {"color", ColourJson({1, 1, 1, 1})}});
    AddChild(group, std::move(label));
    AddChild(group, std::move(icon));  // over the fill
    json tag = Object("Caption");
    AddComponent(tag, "RectTransform",
                 Rect({0, 0, 0}, {1, 1, 0}, {0, 0.5, 0}, {h + 24, 0, 0}, {-h - 40, 0, 0}));
    AddComponent(
        tag, "Text",
        {{"text", caption}, {"fontSize", 28}, {"color", ColourJson({1, 1, 1, 0.85})}, {"alignment", "left"}});
    AddChild(group, std::move(tag));
    return group;
}

// The level progress, the base's health and the boss banner.
json BattleHud() {
    json hud = Object(kHudGroup);
    AddComponent(hud, "RectTransform", Stretched());
    // Filled by the spawner when the scene starts. A landscape screen has no height to spare over the spawn
    // gates: there the two bars go into the top bar, right of the money and gems.
    json level = BarWithLabel("LevelProgress", TopStrip(200, 640, 44), {0.95, 0.75, 0.2, 1}, "", "skull",
                              "NEXT LEVEL");
    AddLandscape(level,
                 Rect({0.5, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, {kHudBarsLandscapeX, 62, 0}, {640, 44, 0}));
    AddChild(hud, std::move(level));
    json base =
        BarWithLabel("BaseHealth", TopStrip(260, 640, 36), {0.3, 0.85, 0.35, 1},
                     std::to_string(kBaseHealth) + "/" + std::to_string(kBaseHealth), "castle", "BASE");
    AddLandscape(base,
                 Rect({0.5, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, {kHudBarsLandscapeX, 118, 0}, {640, 36, 0}));
    AddChild(hud, std::move(base));
    // The banner's animation ("show") brings its label up; until then it draws nothing.
    json banner = Object("BossBanner");
    AddComponent(banner, "RectTransform",
                 Rect({0.5, 0.3, 0}, {0.5, 0.3, 0}, {0.5, 0.5, 0}, {0, 0, 0}, {900, 180, 0}));
    AddComponent(banner, "Animator", {{"controller", "bossBanner"}});
    json label = Object("Label");
    AddComponent(label, "RectTransform", Stretched());
    AddComponent(label, "Text",
                 {{"text", "BOSS INCOMING!"}, {"fontSize", 84}, {"color", ColourJson({1, 0.3, 0.2, 1})}});
    label["components"].back()["enabled"] = false;
    AddChild(banner, std::move(label));
    AddChild(hud, std::move(banner));
    return hud;
}

// A keep with two towers, its gate toward the lanes; kBaseLookScale sizes the whole of it.
json BaseLook() {
    const Colour stone{0.62, 0.6, 0.56, 1}, darkStone{0.45, 0.44, 0.42, 1}, roof{0.62, 0.16, 0.12, 1},
        wood{0.35, 0.22, 0.12, 1}, flag{0.2, 0.4, 0.9, 1};
    json parts = json::array();
    auto add = [&parts](const std::string& shape, const Vec3& offset, const Vec3& size, const Colour& c) {
        const double k = kBaseLookScale;
        parts.push_back(Part(shape, {offset[0] * k, offset[1] * k, offset[2] * k},
                             {size[0] * k, size[1] * k, size[2] * k}, c));
    };
    add("box", {0, 1.3, 0}, {6, 2.6, 3}, stone);
    add("box", {0, 0.9, 1.52}, {1.6, 1.8, 0.1}, wood);
    for (double side : {-1.0, 1.0}) {
        add("cylinder", {side * 3, 1.8, 0}, {1.4, 3.6, 1.4}, darkStone);
        add("cone", {side * 3, 4.3, 0}, {1.8, 1.4, 1.8}, roof);
    }
    add("box", {0, 3.4, -0.3}, {2.6, 1.6, 2}, stone);
    add("cone", {0, 4.9, -0.3}, {3, 1.4, 3}, roof);
    add("cylinder", {0, 6.2, -0.3}, {0.08, 1.6, 0.08}, wood);
    add("box", {0.45, 6.7, -0.3}, {0.9, 0.5, 0.04}, flag);
    return parts;
}

json DeathEffect() {
    json fx = Object(kDeathEffect);
    // One puff of bone dust that the dying enemy moves to where it fell.
    AddComponent(fx, "ParticleEffect",
                 {{"burst", 24},
                  {"rate", 0.0},
                  {"loop", false},
                  {"duration", 0.3},
                  {"lifetime", 0.8},
                  {"speed", 3.0},
                  {"spread", 70.0},
                  {"direction", Vector({0, 1, 0})},
                  {"gravity", 6.0},
                  {"size", 0.15},
                  {"maxParticles", 600},
                  {"color", ColourJson({0.9, 0.88, 0.8, 1})}});
    return fx;
}

// ---- enemy and boss templates ----

struct Stats {
    int health;
    int attack;
    double cadence;
    int perSpawn = 1;
};

const Table& EnemyTable() {
    const Table& t = Table::Get("enemies",
                                {{"level", true, 1, kEnemyLevels},
                                 {"health_hp", true, 1, 1e7},
                                 {"attack_hp", true, 0, 1e6},
                                 {"cadence_s", false, 0.05, 60},
                                 {"enemies_per_spawn", true, 1, kMaxEnemiesPerSpawn}},
                                kEnemyLevels);
    for (size_t r = 0; r < static_cast<size_t>(kEnemyLevels); ++r)
        if (t.whole(r, "level") != static_cast<int>(r) + 1)
            t.refuse(r, "level", "expected level " + std::to_string(r + 1) + ": one row per level, in order");
    return t;
}

Stats EnemyStatsAt(int level) {
    const Table& t = EnemyTable();
    const size_t row = static_cast<size_t>(std::clamp(level, 1, kEnemyLevels) - 1);
    return {t.whole(row, "health_hp"), t.whole(row, "attack_hp"), t.number(row, "cadence_s"),
            t.whole(row, "enemies_per_spawn")};
}

// The animated body: controller, renderer with its normal and hit materials, and the look.
json Body(const Figure& f, bool animatorEnabled) {
    json body = Object("Body");
    AddComponent(body, "Animator", {{"controller", "enemy"}});
    if (!animatorEnabled) body["components"].back()["enabled"] = false;
    AddComponent(body, "Renderer",
                 {{"materials", json::array({f.material, f.material + "_hit"})}, {"material", f.material}});
    AddLook(body, FigureParts(f));
    return body;
}

// Navigation agent and hit volume sized to the figure.
void AddWalker(json& o, const Figure& f, double speed) {
    AddComponent(
        o, "NavMeshAgent",
        {{"speed", Round(speed)}, {"angularSpeed", kEnemyTurnSpeed}, {"radius", Round(0.35 * f.width)}});
    AddComponent(o, "BoxVolume",
                 {{"center", Vector({0, f.height / 2, 0})},
                  {"size", Vector({0.7 * f.width, f.height, 0.7 * f.width})}});
}

// `path` is the template path of the enemy object itself (it may sit inside a group).
json EnemyObject(const std::string& name, const std::string& path, const Figure& f, const Stats& s,
                 int level = 0) {
    json e = Object(name);
    json fields{{"_animator", TemplateRef(path + "/Body")},
                {"_bodyRenderer", TemplateRef(path + "/Body")},
                {"_enemyMaterial", json::array({f.material, f.material + "_hit"})},
                {"_agent", TemplateRef(path)},
                {"_health", s.health},
                {"_attack", s.attack},
                {"_attackTimer", Round(s.cadence)}};
    if (level > 0) fields["level"] = level;
    AddComponent(e, "Enemy", std::move(fields));
    AddWalker(e, f, kEnemySpeed);
    // The template holds its animations off: the enemy switches them on a moment after it appears.
    AddChild(e, Body(f, false));
    return e;
}

std::string EnemyName(int level) {
    std::string n = std::to_string(level);
    return "Enemy" + std::string(n.size() < 2 ? 2 - n.size() : 0, '0') + n;
}

// A group of `count` enemies: the template holds one member, and the game fills each clone with copies of
// it, every one with its own controller, body and hit volume, in ranks of `perRank` `spacing` apart.
json EnemyGroup(const std::string& name, int count, int perRank, double spacing, bool centreRanks,
                const Figure& f, const Stats& stats, int level = 0) {
    json group = Object(name);
    AddComponent(
        group, "EnemyGroup",
        {{"count", count}, {"perRank", perRank}, {"spacing", spacing}, {"centreRanks", centreRanks}});
    const std::string member = "Enemy1";
    AddChild(group, EnemyObject(member, name + "/" + member, f, stats, level));
    return group;
}

// The template of one level: the enemy itself when a clone brings one, otherwise a group whose ranks are
// centred on the group's origin.
json LevelTemplate(int level) {
    const std::string name = EnemyName(level);
    const Stats stats = EnemyStatsAt(level);
    const Figure& f = KindAt(level);
    if (stats.perSpawn == 1) return EnemyObject(name, name, f, stats);
    return EnemyGroup(name, stats.perSpawn, kGroupFiles, kGroupSpacing, true, f, stats);
}

const Table& BossTable(const std::vector<BossKind>& kinds) {
    const Table& t = Table::Get("bosses",
                                {{"boss", true, 0, 0, true},
                                 {"health_in_enemies", false, 0.1, 1e4},
                                 {"attack_in_enemies", false, 0, 1e4},
                                 {"cadence_s", false, 0.05, 60},
                                 {"speed_m_per_s", false, 0.1, 50}},
                                kinds.size());
    for (size_t r = 0; r < kinds.size(); ++r)
        if (t.text(r, "boss") != kinds[r].name)
            t.refuse(r, "boss",
                     "expected " + std::string(kinds[r].name) + ": one row per boss, in order of appearance");
    return t;
}

json BossObject(const BossKind& kind, int index, const Table& table) {
    const int level = 1 + kLevelUpsPerBoss * (index + 1);  // the level at which the spawner brings it
    const Stats enemy = EnemyStatsAt(level);
    const size_t row = static_cast<size_t>(index);
    json b = Object(kind.name);
    AddComponent(
        b, "Boss",
        {{"_animator", TemplateRef(std::string(kind.name) + "/Body")},
         {"_bodyRenderer", TemplateRef(std::string(kind.name) + "/Body")},
         {"_enemyMaterial", json::array({kind.figure.material, kind.figure.material + "_hit"})},
         {"_health", static_cast<int>(std::lround(table.number(row, "health_in_enemies") * enemy.health))},
         // At least 1, so that a boss strikes even where its level's enemies do not.
         {"_attack",
          std::max(1, static_cast<int>(std::lround(table.number(row, "attack_in_enemies") * enemy.attack)))},
         {"_attackTimer", Round(table.number(row, "cadence_s"))},
         // The coin it drops is the player powers' pickup; their rules give every boss its template.
         {"coinPickup", nullptr}});
    AddWalker(b, kind.figure, table.number(row, "speed_m_per_s"));
    AddChild(b, Body(kind.figure, true));
    return b;
}

// ---- director ----

const Table& DirectorRows() {
    const Table& t = Table::Get("director",
                                {{"row", true, 0, kDirectorRows - 1},
                                 {"waves", true, 1, kDirectorMaxWaves},
                                 {"boss", true, 0, 1},
                                 {"money", true, 0, 1e8},
                                 {"gems", true, 0, 1e5}},
                                kDirectorRows);
    for (size_t r = 0; r < static_cast<size_t>(kDirectorRows); ++r)
        if (t.whole(r, "row") != static_cast<int>(r))
            t.refuse(r, "row", "expected row " + std::to_string(r) + ": the rows in order from 0");
    if (t.whole(0, "boss") != 0)
        t.refuse(0, "boss", "row 0 has no boss: the bosses come in order from row 5 on");
    return t;
}
int DirectorTier(int row) {
    return row / kDirectorTierLevels;
}
int DirectorGroupSize(int wave) {
    return std::min(kDirectorSmallestGroup + wave, kDirectorLargestGroup);
}
// The tier's enemies are those of its first level, and scale by it when cloned.
int DirectorTierLevel(int tier) {
    return std::max(1, tier * kDirectorTierLevels);
}
std::string DirectorGroupName(int tier, int size) {
    return "WaveTier" + std::to_string(tier + 1) + "Of" + std::to_string(size);
}

// A group of enemies in ranks of three, the first rank at the spawn point, the rest behind it.
json DirectorGroup(int tier, int size) {
    const int level = DirectorTierLevel(tier);
    return EnemyGroup(DirectorGroupName(tier, size), size, kDirectorGroupFiles, kDirectorGroupSpacing, false,
                      KindAt(std::min(level, kEnemyLevels)), EnemyStatsAt(level), level);
}

json DirectorTable(const std::vector<std::string>& bosses) {
    const Table& table = DirectorRows();
    json rows = json::array();
    int bossesSoFar = 0;
    for (int r = 0; r < kDirectorRows; ++r) {
        const size_t at = static_cast<size_t>(r);
        const int waves = table.whole(at, "waves");
        json templates = json::array();
        int enemies = 0;
        for (int w = 0; w < waves; ++w) {
            templates.push_back(TemplateRef(DirectorGroupName(DirectorTier(r), DirectorGroupSize(w))));
            enemies += 3 * DirectorGroupSize(w);
        }
        const bool boss = table.whole(at, "boss") == 1 && !bosses.empty();
        json row{{"Wave", waves},
                 {"Boss", boss ? 1 : 0},
                 {"TapKillEnemy", enemies / 4},
                 {"money", table.whole(at, "money")},
                 {"gem", table.whole(at, "gems")},
                 {"WaveTemplates", std::move(templates)},
                 {"GeneralsTemplates", json::array()},
                 {"BossTemplate", nullptr}};
        // The bosses in the order of their rows, the list again after its last.
        if (boss)
            row["BossTemplate"] = TemplateRef(bosses[static_cast<size_t>(bossesSoFar++) % bosses.size()]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Clears every component field that names `path` or an object below it.
void DropReferencesTo(json& object, const std::string& path) {
    for (json& c : object["components"]) {
        if (!c.contains("fields")) continue;
        std::vector<json*> stack{&c["fields"]};
        while (!stack.empty()) {
            json* v = stack.back();
            stack.pop_back();
            for (auto& [key, e] : v->items()) {
                if (e.is_string()) {
                    const std::string s = e.get<std::string>();
                    if (s == path || s.rfind(path + "/", 0) == 0) e = nullptr;
                } else if (e.is_structured()) {
                    stack.push_back(&e);
                }
            }
        }
    }
    if (object.contains("children"))
        for (json& child : object["children"]) DropReferencesTo(child, path);
    if (object["components"].empty()) object.erase("components");
}

}  // namespace

void AddBattle(json& objects, json& templates) {
    const std::vector<std::string> points = SpawnPointPaths(objects);
    const std::string hud = HudParent(objects);

    // The base: the enemies' destination, and the gate that takes their blows.
    json& base = NeedPath(objects, kBaseObject, "the battle");
    AddComponent(base, "MainBuild",
                 {{"health", kBaseHealth},
                  {"_healthDisplayText", HudPath(hud, "BaseHealth/Label")},
                  {"healthProgress", HudPath(hud, "BaseHealth/Bar")}});
    // Layer 2: a tap's ray passes through the gate to the enemies walking in it.
    AddComponent(base, "BoxVolume",
                 {{"center", Vector({0, kGateHeight / 2, kGateReach - kGateDepth / 2})},
                  {"size", Vector({kGateWidth, kGateHeight, kGateDepth})},
                  {"isTrigger", true},
                  {"layer", 2}});
    AddLook(base, BaseLook());

    // Before the screen's first window, so that a window covers the display; a bare canvas gets it last.
    InsertBeforeWindows(NeedPath(objects, hud, "the battle"), BattleHud());
    objects.push_back(DeathEffect());

    json enemies = json::array();
    for (int level = 1; level <= kEnemyLevels; ++level) {
        templates.push_back(LevelTemplate(level));
        enemies.push_back(TemplateRef(EnemyName(level)));
    }
    json bosses = json::array();
    const std::vector<BossKind> kinds = BossKinds();
    const Table& bossTable = BossTable(kinds);
    for (size_t i = 0; i < kinds.size(); ++i) {
        templates.push_back(BossObject(kinds[i], static_cast<int>(i), bossTable));
        bosses.push_back(TemplateRef(kinds[i].name));
    }
    json tutorial = json::array();
    const Figure* tutorialKinds[] = {&kSkeleton, &kGoblin, &kOrc};
    for (size_t i = 0; i < std::size(kTutorialEnemies); ++i) {
        const TutorialEnemy& t = kTutorialEnemies[i];
        templates.push_back(
            EnemyObject(t.name, t.name, *tutorialKinds[i], {t.health, t.attack, kTutorialCadence}));
        tutorial.push_back(TemplateRef(t.name));
    }

    json spawn = Object(kSpawnObject);
    AddComponent(spawn, "Spawn",
                 {{"_levelProgress", HudPath(hud, "LevelProgress/Bar")},
                  {"_levelProgressTextInfo", HudPath(hud, "LevelProgress/Label")},
                  {"_bossBanner", HudPath(hud, "BossBanner")},
                  {"deadParticles", kDeathEffect},
                  {"EnemyTutorial", std::move(tutorial)},
                  {"Target", kBaseObject},
                  {"_points", points},
                  {"Enemys", std::move(enemies)},
                  {"Boss", std::move(bosses)}});
    objects.push_back(std::move(spawn));
}

json BuildDirectorScene() {
    json scene = BuildDefaultScene();
    json& objects = scene["objects"];
    json& templates = scene["templates"];
    const std::vector<std::string> points = SpawnPointPaths(objects);

    // No spawner, and no display of its kill counts; whatever named them names nothing now.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const json& o) { return o.value("name", "") == kSpawnObject; }),
                  objects.end());
    for (json& o : objects) DropReferencesTo(o, kSpawnObject);
    if (json* group = FindPath(objects, HudParent(objects) + "/" + kHudGroup)) {
        json& parts = (*group)["children"];
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [](const json& p) { return p.value("name", "") == "LevelProgress"; }),
                    parts.end());
    }

    // The director writes no level into its templates: the groups carry the level of their tier, and each
    // boss the level of the first row that brings it.
    std::vector<std::string> bosses;
    const std::vector<BossKind> kinds = BossKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        bosses.push_back(kinds[i].name);
        NeedPath(templates, kinds[i].name, "the director scene")["components"][0]["fields"]["level"] =
            kDirectorBossEvery * static_cast<int>(i + 1);
    }
    const int tiers = DirectorTier(kDirectorRows - 1) + 1;
    for (int tier = 0; tier < tiers; ++tier)
        for (int size = kDirectorSmallestGroup; size <= kDirectorLargestGroup; ++size)
            templates.push_back(DirectorGroup(tier, size));

    json director = Object(kDirectorObject);
    AddComponent(director, "QuestManager",
                 {{"Target", kBaseObject},
                  {"_points", points},
                  {"deadParticles", kDeathEffect},
                  {"_quest", DirectorTable(bosses)}});
    objects.push_back(std::move(director));
    return scene;
}

std::string DirectorSceneText() {
    return SceneText(BuildDirectorScene());
}

}  // namespace lh::scenegen
