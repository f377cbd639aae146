#include "scenegen/looks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace lh::scenegen {

namespace {

// ================================================================ the numbers a designer retunes

// ---- the palette ----
constexpr Colour kGrass{0.42, 0.62, 0.32, 1};
constexpr Colour kDirt{0.7, 0.58, 0.41, 1};
constexpr Colour kDirtEdge{0.52, 0.42, 0.29, 1};
constexpr Colour kStone{0.68, 0.66, 0.62, 1};
constexpr Colour kDarkStone{0.47, 0.46, 0.44, 1};
constexpr Colour kWood{0.5, 0.34, 0.19, 1};
constexpr Colour kDarkWood{0.32, 0.21, 0.12, 1};
constexpr Colour kSteel{0.74, 0.76, 0.8, 1};
constexpr Colour kGunMetal{0.32, 0.35, 0.38, 1};
constexpr Colour kIron{0.17, 0.17, 0.19, 1};
constexpr Colour kSandbag{0.78, 0.7, 0.52, 1};
constexpr Colour kSkin{0.94, 0.77, 0.61, 1};
constexpr Colour kLeather{0.45, 0.3, 0.18, 1};
constexpr Colour kBoots{0.22, 0.16, 0.11, 1};
constexpr Colour kEyes{0.1, 0.08, 0.08, 1};
constexpr Colour kTrimGold{0.96, 0.78, 0.24, 1};
constexpr Colour kBowString{0.92, 0.9, 0.82, 1};
constexpr Colour kPortal{0.28, 0.08, 0.42, 1};
constexpr Colour kPortalGlow{0.72, 0.38, 1, 1};
constexpr Colour kBuildSpot{1, 0.84, 0.26, 1};
constexpr Colour kBuildSpotRing{1, 0.97, 0.8, 1};
constexpr Colour kFireSuit{0.34, 0.32, 0.3, 1};
constexpr Colour kFireHelmet{0.96, 0.48, 0.1, 1};
constexpr Colour kFuelTank{0.78, 0.17, 0.12, 1};

// ---- the two squad lines, each in its own colours ----
struct Team {
    Colour tunic;
    Colour trim;   // trousers, belt and the hat of a ranged unit
    Colour crest;  // helmet plume and shield face
};
constexpr Team kTeams[] = {
    {{0.2, 0.43, 0.9, 1}, {0.12, 0.2, 0.45, 1}, {0.35, 0.62, 1, 1}},  // line 0, the left lane: blue
    {{0.94, 0.56, 0.12, 1}, {0.5, 0.26, 0.06, 1}, {1, 0.8, 0.3, 1}},  // line 1, the right lane: amber
};

// ---- warriors, by line and by place in a group: places 0 and 1 fight hand to hand, the back place 2 shoots
// ----
enum class Arms { SwordAndShield, Spear, Bow, Rifle };
enum class Hat { Helmet, Hood, Cap, FireHelmet };
struct Warrior {
    double height;  // to the top of the head
    double width;   // shoulders, 1 for a man
    Arms arms;
    Hat hat;
};
constexpr Warrior kWarriors[2][3] = {
    {{1.75, 1.05, Arms::SwordAndShield, Hat::Helmet},
     {1.8, 0.95, Arms::Spear, Hat::Helmet},
     {1.7, 0.9, Arms::Bow, Hat::Hood}},
    {{1.75, 1.05, Arms::SwordAndShield, Hat::Helmet},
     {1.8, 0.95, Arms::Spear, Hat::Helmet},
     {1.7, 0.9, Arms::Rifle, Hat::Cap}},
};
constexpr double kSpearTilt = 12.0;  // degrees forward
constexpr double kBowLimbBend = 18.0;

// ---- the ordinary enemies: within a kind, the last level is this much larger and this tint darker ----
constexpr double kEnemyGrowth = 0.2;
// Every figure is drawn larger than the volume the rules hit, so that a body reads on a phone from the
// camera's distance; warriors a little less, as a group's three stand close together.
constexpr double kEnemyDrawnScale = 1.35;
constexpr double kWarriorDrawnScale = 1.2;
constexpr Colour kEnemyTintAtLast{1.0, 0.76, 0.7, 1};

// ---- weapons ----
constexpr double kGunMountHeight = 1.2;  // where the gun's turning head sits (its "Tower" object)
constexpr double kSandbagRing = 1.9;
constexpr double kTowerRadius = 0.85;
constexpr double kTowerHeight = 2.3;
constexpr double kMortarTilt = 40.0;  // degrees from upright toward the lanes
constexpr double kMarkerSize = 2.2;
constexpr double kSpotSize = 2.4;
constexpr double kSpotArrowHeight = 1.8;
constexpr int kBayonetSpikes = 7;
constexpr double kSpikeTilt = 55.0;
// The flamethrower's flames leave its object's origin, half a unit above the ground; the fireman stands
// behind it so that his nozzle ends there.
constexpr double kFlameOriginHeight = 0.5;
constexpr double kFiremanBehind = 0.5;

// ---- the ground and the lanes (their scale is their size, so parts are in fractions of it) ----
constexpr double kGroundThickness = 0.1;
constexpr double kLaneThickness = 0.04;
constexpr double kLaneEdge = 0.045;  // of the lane's width, each side
constexpr double kCrossingThickness = 0.03;

// ---- spawn gates ----
constexpr double kGateWidth = 2.8;
constexpr double kGateHeight = 3.0;

constexpr double kPi = 3.14159265358979323846;

// ================================================================ builders

Vec3 Plus(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
// `length` along a part's height axis once the part is pitched `degrees` about x (forward for positive).
Vec3 Tilted(double degrees, double length) {
    const double r = degrees * kPi / 180.0;
    return {0, std::cos(r) * length, std::sin(r) * length};
}

// Collects parts, all moved by `at`.
struct Parts {
    Vec3 at{0, 0, 0};
    json list = json::array();
    void add(const std::string& shape, const Vec3& offset, const Vec3& size, const Colour& colour,
             const std::string& limb = "", const Vec3& rotation = {0, 0, 0}) {
        list.push_back(Part(shape, Plus(at, offset), size, colour, limb, rotation));
    }
};

// ---- people ----
struct Person {
    double height;
    double width;
    Colour skin, tunic, trousers, belt, hat, crest;
    Hat hatKind;
};

// Legs, body, head and arms; each limb's first part sets its pivot (its top centre): hips and shoulders.
// Forward is +z. Returns the x of the shoulders.
double AddPerson(Parts& p, const Person& f) {
    const double h = f.height / 1.8, w = f.width;
    const double shoulder = 0.33 * w;
    for (double side : {-1.0, 1.0}) {
        const std::string limb = side < 0 ? "leftLeg" : "rightLeg";
        p.add("box", {side * 0.12 * w, 0.4 * h, 0}, {0.2 * w, 0.8 * h, 0.22 * w}, f.trousers, limb);
        p.add("box", {side * 0.12 * w, 0.06 * h, 0.04 * h}, {0.22 * w, 0.12 * h, 0.3 * w}, kBoots, limb);
    }
    p.add("box", {0, 1.11 * h, 0}, {0.5 * w, 0.62 * h, 0.3 * w}, f.tunic);
    p.add("box", {0, 0.84 * h, 0}, {0.52 * w, 0.08 * h, 0.32 * w}, f.belt);
    const double headY = 1.6 * h, head = 0.3 * h;
    p.add("sphere", {0, headY, 0}, {head, head, head}, f.skin, "head");
    for (double side : {-1.0, 1.0})
        p.add("sphere", {side * 0.06 * h, headY + 0.02 * h, 0.13 * h}, {0.045 * h, 0.045 * h, 0.03 * h},
              kEyes, "head");
    switch (f.hatKind) {
        case Hat::Helmet:
            p.add("sphere", {0, headY + 0.07 * h, -0.01 * h}, {0.34 * h, 0.24 * h, 0.34 * h}, kSteel, "head");
            p.add("box", {0, headY + 0.21 * h, -0.03 * h}, {0.05 * h, 0.13 * h, 0.26 * h}, f.crest, "head");
            break;
        case Hat::Hood:
            p.add("sphere", {0, headY + 0.05 * h, -0.03 * h}, {0.34 * h, 0.28 * h, 0.34 * h}, f.hat, "head");
            break;
        case Hat::Cap:
            p.add("cylinder", {0, headY + 0.11 * h, 0}, {0.3 * h, 0.1 * h, 0.3 * h}, f.hat, "head");
            p.add("box", {0, headY + 0.07 * h, 0.16 * h}, {0.24 * h, 0.03 * h, 0.12 * h}, f.hat, "head");
            break;
        case Hat::FireHelmet:
            p.add("sphere", {0, headY + 0.07 * h, 0}, {0.34 * h, 0.24 * h, 0.34 * h}, f.hat, "head");
            p.add("cylinder", {0, headY + 0.03 * h, -0.02 * h}, {0.44 * h, 0.03 * h, 0.44 * h}, f.hat,
                  "head");
            break;
    }
    for (double side : {-1.0, 1.0}) {
        const std::string limb = side < 0 ? "leftArm" : "rightArm";
        p.add("box", {side * shoulder, 1.12 * h, 0}, {0.14 * w, 0.6 * h, 0.16 * w}, f.tunic, limb);
        p.add("sphere", {side * shoulder, 0.8 * h, 0}, {0.12 * h, 0.12 * h, 0.12 * h}, f.skin, limb);
    }
    return shoulder;
}

// The weapon in the right hand (so that it swings with the arm), and what goes with it.
void AddArms(Parts& p, Arms arms, const Person& f, double shoulder) {
    const double h = f.height / 1.8, w = f.width;
    const Vec3 hand{shoulder, 0.8 * h, 0};
    switch (arms) {
        case Arms::SwordAndShield:
            p.add("box", Plus(hand, {0, 0.38 * h, 0.12 * h}), {0.05, 0.7 * h, 0.11}, kSteel, "rightArm",
                  {20, 0, 0});
            p.add("box", Plus(hand, {0, 0.04 * h, 0.02 * h}), {0.06, 0.04, 0.26}, kTrimGold, "rightArm",
                  {20, 0, 0});
            p.add("cylinder", {-shoulder - 0.07 * w, 1.0 * h, 0.13 * w}, {0.56 * w, 0.06, 0.56 * w}, f.crest,
                  "leftArm", {90, 0, 0});
            p.add("sphere", {-shoulder - 0.07 * w, 1.0 * h, 0.17 * w}, {0.12, 0.12, 0.08}, kSteel, "leftArm");
            break;
        case Arms::Spear: {
            const double shaft = 1.9 * h;
            const Vec3 centre = Plus(hand, {0, 0.1 * h, 0.1 * h});
            p.add("cylinder", centre, {0.05, shaft, 0.05}, kWood, "rightArm", {kSpearTilt, 0, 0});
            p.add("cone", Plus(centre, Tilted(kSpearTilt, shaft / 2 + 0.1 * h)), {0.11, 0.22 * h, 0.05},
                  kSteel, "rightArm", {kSpearTilt, 0, 0});
            break;
        }
        case Arms::Bow: {
            // The limbs bend back toward the archer from the grip in front of his hand; the string joins
            // their tips.
            const double limb = 0.56 * h;
            const Vec3 grip = Plus(hand, {0, 0, 0.14 * h});
            const Vec3 upper = Plus(grip, Tilted(-kBowLimbBend, limb / 2)),
                       lower = Plus(grip, Tilted(kBowLimbBend, -limb / 2));
            p.add("box", upper, {0.04, limb, 0.05}, kDarkWood, "rightArm", {-kBowLimbBend, 0, 0});
            p.add("box", lower, {0.04, limb, 0.05}, kDarkWood, "rightArm", {kBowLimbBend, 0, 0});
            const Vec3 tip = Tilted(-kBowLimbBend, limb);
            p.add("cylinder", {grip[0], grip[1], grip[2] + tip[2]}, {0.015, 2 * tip[1], 0.015}, kBowString,
                  "rightArm");
            p.add("cylinder", {0.1 * w, 1.22 * h, -0.2 * w}, {0.14, 0.5 * h, 0.14}, kLeather, "",
                  {0, 0, -15});
            p.add("box", {0.16 * w, 1.5 * h, -0.2 * w}, {0.1, 0.08 * h, 0.1}, kBowString, "", {0, 0, -15});
            break;
        }
        case Arms::Rifle:
            p.add("box", Plus(hand, {0, 0, 0.06 * h}), {0.07, 0.12, 0.42}, kWood, "rightArm");
            p.add("cylinder", Plus(hand, {0, 0.03, 0.5}), {0.045, 0.62, 0.045}, kIron, "rightArm",
                  {90, 0, 0});
            p.add("box", {0, 1.05 * h, -0.18 * w}, {0.3 * w, 0.34 * h, 0.12 * w}, kLeather);
            break;
    }
}

// ================================================================ recipes, each for the object a rule names

// What a recipe reads of the object it dresses.
struct Target {
    const json& object;
    const std::string& path;
};

// A field of the first component of class `cls`, or null.
json FieldOf(const json& o, const std::string& cls, const std::string& field) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("class", "") == cls && c.contains("fields") && c["fields"].contains(field))
                return c["fields"][field];
    return nullptr;
}

Vec3 VecField(const json& o, const std::string& cls, const std::string& field, const Vec3& fallback) {
    json v = FieldOf(o, cls, field);
    if (!v.is_array() || v.size() != 3) return fallback;
    return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

// The number that ends the path's segment starting with `name` ("SquadLine1" -> 1); 0 when there is none.
int IndexAfter(const std::string& path, const std::string& name) {
    size_t at = path.find(name);
    if (at == std::string::npos) return 0;
    at += name.size();
    int n = 0;
    while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at])))
        n = n * 10 + (path[at++] - '0');
    return n;
}

// ---- the battlefield ----
json GroundLook(const Target&) {
    Parts p;
    p.add("box", {0, -kGroundThickness / 2, 0}, {1, kGroundThickness, 1}, kGrass);
    return p.list;
}

json LaneLook(const Target&) {
    Parts p;
    p.add("box", {0, 0, 0}, {1, kLaneThickness, 1}, kDirt);
    const double edge = kLaneEdge;
    for (double side : {-1.0, 1.0})
        p.add("box", {side * (0.5 - edge / 2), 0.005, 0}, {edge, kLaneThickness, 1}, kDirtEdge);
    return p.list;
}

json CrossingLook(const Target& t) {
    const Vec3 size = VecField(t.object, "NavGround", "size", {10, 0, 5});
    Parts p;
    p.add("box", {0, 0, 0}, {size[0], kCrossingThickness, size[2]}, kDirt);
    return p.list;
}

// A stone arch with a swirl of dark light in it, where the enemies come out toward the base.
json SpawnGateLook(const Target&) {
    Parts p;
    const double half = kGateWidth / 2;
    for (double side : {-1.0, 1.0}) {
        p.add("box", {side * half, kGateHeight / 2, 0}, {0.55, kGateHeight, 0.6}, kDarkStone);
        p.add("box", {side * half, 0.15, 0}, {0.75, 0.3, 0.8}, kStone);
    }
    p.add("box", {0, kGateHeight + 0.2, 0}, {kGateWidth + 0.9, 0.45, 0.7}, kStone);
    p.add("box", {0, kGateHeight / 2, 0.1}, {kGateWidth - 0.5, kGateHeight - 0.1, 0.08}, kPortal);
    p.add("sphere", {0, kGateHeight / 2, 0.02}, {kGateWidth - 1.2, kGateHeight - 1.0, 0.1}, kPortalGlow);
    return p.list;
}

// ---- defenders ----
json WarriorLook(const Target& t) {
    const int line = std::clamp(IndexAfter(t.path, "SquadLine"), 0, 1);
    const int place = std::clamp(IndexAfter(t.path, "/Unit"), 0, 2);
    const Warrior& w = kWarriors[line][place];
    const Team& team = kTeams[line];
    const Person f{w.height, w.width, kSkin, team.tunic, team.trim, kLeather, team.trim, team.crest, w.hat};
    Parts p;
    const double shoulder = AddPerson(p, f);
    AddArms(p, w.arms, f, shoulder);
    return p.list;
}

// The gun stands on a ring of sandbags; its head (the next recipe) turns on top of the post.
json GunMountLook(const Target&) {
    Parts p;
    p.add("cylinder", {0, 0.28, 0}, {kSandbagRing, 0.56, kSandbagRing}, kSandbag);
    p.add("cylinder", {0, 0.58, 0}, {kSandbagRing - 0.5, 0.06, kSandbagRing - 0.5}, kDarkStone);
    p.add("cylinder", {0, 0.85, 0}, {0.34, kGunMountHeight - 0.6, 0.34}, kGunMetal);
    return p.list;
}

// Twin barrels along +z, the way the head turns to aim; no arms, so a shot kicks the whole head back.
json GunHeadLook(const Target&) {
    Parts p;
    p.add("box", {0, 0, -0.05}, {0.8, 0.5, 0.9}, kGunMetal);
    p.add("box", {0, 0.08, 0.45}, {1.1, 0.62, 0.08}, kSteel);
    for (double side : {-1.0, 1.0}) {
        p.add("cylinder", {side * 0.16, 0.04, 0.95}, {0.12, 1.1, 0.12}, kIron, "", {90, 0, 0});
        p.add("cylinder", {side * 0.16, 0.04, 1.5}, {0.18, 0.14, 0.18}, kIron, "", {90, 0, 0});
    }
    return p.list;
}

// A round stone tower with a mortar on top, its mouth tilted toward the lanes.
json ArtilleryLook(const Target&) {
    Parts p;
    const double d = 2 * kTowerRadius;
    p.add("cylinder", {0, kTowerHeight / 2, 0}, {d, kTowerHeight, d}, kDarkStone);
    p.add("cylinder", {0, kTowerHeight + 0.15, 0}, {d + 0.35, 0.3, d + 0.35}, kStone);
    for (int i = 0; i < 4; ++i) {
        const double a = (45.0 + 90.0 * i) * kPi / 180.0, r = kTowerRadius + 0.05;
        p.add("box", {std::sin(a) * r, kTowerHeight + 0.48, std::cos(a) * r}, {0.45, 0.4, 0.45}, kStone);
    }
    p.add("box", {0, 0.9, kTowerRadius - 0.02}, {0.6, 1.1, 0.1}, kDarkWood);
    p.add("box", {0, kTowerHeight + 0.45, 0}, {0.8, 0.3, 0.8}, kDarkWood);
    const Vec3 mouth = Plus({0, kTowerHeight + 0.75, 0}, Tilted(kMortarTilt, 0.3));
    p.add("cylinder", mouth, {0.7, 0.9, 0.7}, kIron, "", {kMortarTilt, 0, 0});
    p.add("cylinder", Plus(mouth, Tilted(kMortarTilt, 0.42)), {0.8, 0.12, 0.8}, kGunMetal, "",
          {kMortarTilt, 0, 0});
    return p.list;
}

// Where a tower can be bought: a flat stone ring on the ground.
json TowerMarkerLook(const Target&) {
    Parts p;
    p.add("cylinder", {0, 0.03, 0}, {kMarkerSize, 0.06, kMarkerSize}, kDarkStone);
    p.add("cylinder", {0, 0.04, 0}, {kMarkerSize - 0.4, 0.07, kMarkerSize - 0.4}, kStone);
    p.add("box", {0, 0.05, 0}, {kMarkerSize * 0.5, 0.08, 0.18}, kDarkStone);
    p.add("box", {0, 0.05, 0}, {0.18, 0.08, kMarkerSize * 0.5}, kDarkStone);
    return p.list;
}

// Shown while the turret spell waits for a tap: a bright pad with an arrow over it.
json BuildSpotLook(const Target&) {
    Parts p;
    p.add("cylinder", {0, 0.04, 0}, {kSpotSize, 0.08, kSpotSize}, kBuildSpotRing);
    p.add("cylinder", {0, 0.05, 0}, {kSpotSize - 0.35, 0.09, kSpotSize - 0.35}, kBuildSpot);
    p.add("cone", {0, kSpotArrowHeight, 0}, {1.0, 1.0, 1.0}, kBuildSpot, "", {180, 0, 0});
    p.add("box", {0, kSpotArrowHeight + 0.85, 0}, {0.4, 0.8, 0.4}, kBuildSpot);
    return p.list;
}

// A fireman with his tanks on his back, standing behind the nozzle that the flames leave.
json FlamethrowerLook(const Target&) {
    const Person f{1.7,      1.0,         kSkin,       kFireSuit,      kFireSuit,
                   kLeather, kFireHelmet, kFireHelmet, Hat::FireHelmet};
    const double h = f.height / 1.8, shoulder = 0.33 * f.width;
    Parts p;
    p.at = {-shoulder, -kFlameOriginHeight, -kFiremanBehind};
    AddPerson(p, f);
    for (double side : {-1.0, 1.0})
        p.add("capsule", {side * 0.12, 1.15 * h, -0.24}, {0.2, 0.55 * h, 0.2}, kFuelTank);
    // The nozzle runs from the hand down to the flames' origin, (0, 0, 0) of the object.
    const Vec3 hand = Plus(p.at, {shoulder, 0.8 * h, 0.05});
    const double dy = -hand[1], dz = -hand[2];
    const double length = std::sqrt(dy * dy + dz * dz);
    const double pitch = 90.0 + std::atan2(-dy, dz) * 180.0 / kPi;
    p.at = {0, 0, 0};
    p.add("cylinder", {0, hand[1] / 2, hand[2] / 2}, {0.09, length, 0.09}, kIron, "rightArm", {pitch, 0, 0});
    p.add("cylinder", {0, 0, 0}, {0.16, 0.12, 0.16}, kGunMetal, "rightArm", {pitch, 0, 0});
    return p.list;
}

// Sharpened stakes across the lane, on a log as wide as the volume that hurts what walks into it.
json BayonetLook(const Target& t) {
    const double width = VecField(t.object, "BoxVolume", "size", {5, 1.5, 1})[0];
    Parts p;
    p.add("cylinder", {0, 0.35, 0}, {0.32, width, 0.32}, kWood, "", {0, 0, 90});
    for (double side : {-1.0, 1.0})
        p.add("box", {side * (width / 2 - 0.1), 0.25, 0}, {0.18, 0.5, 0.6}, kDarkWood);
    for (int i = 0; i < kBayonetSpikes; ++i) {
        const double x = (i - (kBayonetSpikes - 1) / 2.0) * (width - 0.5) / (kBayonetSpikes - 1);
        const double lean = i % 2 == 0 ? 18.0 : -18.0;
        const Vec3 c = Plus({x, 0.35, 0}, Tilted(kSpikeTilt, 0.45));
        p.add("cone", c, {0.14, 0.9, 0.14}, kWood, "", {kSpikeTilt, 0, lean});
    }
    return p.list;
}

// ================================================================ the rules

using Recipe = json (*)(const Target&);
struct Rule {
    const char* pattern;  // names from a root, '/' between; '*' in a name matches any run of letters
    Recipe recipe;
    double shadowRadius;  // -1: from the figure's footprint; 0: none
};
const Rule kRules[] = {
    {"Ground", GroundLook, 0},
    {"Lanes/Lane*", LaneLook, 0},
    {"Lanes/*Crossing", CrossingLook, 0},
    {"SpawnPoints/Point*", SpawnGateLook, -1},
    {"Defenders/SquadLine*/Group*/Unit*/Body", WarriorLook, -1},
    {"Defenders/TurretSpots/Spot*", BuildSpotLook, 0},
    {"Defenders/Guns/Gun*", GunMountLook, -1},
    {"Defenders/Guns/Gun*/Tower", GunHeadLook, 0},  // the mount casts the gun's shadow
    {"Defenders/Towers/Tower*", ArtilleryLook, -1},
    {"Defenders/TowerMarkers/Marker*", TowerMarkerLook, 0},
    {"Defenders/CloseDefence/Flamethrower*", FlamethrowerLook, -1},
    {"Defenders/CloseDefence/Bayonet*", BayonetLook, 0},  // as wide as a lane: a blob would darken it
};

bool NameMatches(const std::string& pattern, const std::string& name) {
    const size_t star = pattern.find('*');
    if (star == std::string::npos) return pattern == name;
    const std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    return name.size() >= head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

bool PathMatches(const std::string& pattern, const std::string& path) {
    size_t p = 0, q = 0;
    for (;;) {
        const size_t pe = std::min(pattern.find('/', p), pattern.size());
        const size_t qe = std::min(path.find('/', q), path.size());
        if (!NameMatches(pattern.substr(p, pe - p), path.substr(q, qe - q))) return false;
        if (pe == pattern.size() || qe == path.size()) return pe == pattern.size() && qe == path.size();
        p = pe + 1;
        q = qe + 1;
    }
}

bool HasComponent(const json& o, const std::string& cls) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("class", "") == cls) return true;
    return false;
}

// Multiplies the scale the object has (1 without one) by `k`.
void DrawLarger(json& o, double k) {
    Vec3 scale{1, 1, 1};
    if (o.contains("transform") && o["transform"].contains("scale"))
        for (size_t i = 0; i < 3; ++i) scale[i] = o["transform"]["scale"][i].get<double>();
    SetScale(o, {scale[0] * k, scale[1] * k, scale[2] * k});
}

// Dresses `o` and everything below it; counts what each rule dressed.
void Dress(json& o, const std::string& parentPath, std::vector<int>& dressed) {
    const std::string path =
        parentPath.empty() ? o.value("name", "") : parentPath + "/" + o.value("name", "");
    for (size_t i = 0; i < std::size(kRules); ++i) {
        const Rule& r = kRules[i];
        if (!PathMatches(r.pattern, path)) continue;
        ++dressed[i];
        if (!HasComponent(o, "Look")) AddLook(o, r.recipe(Target{o, path}), r.shadowRadius);
        if (r.recipe == WarriorLook) DrawLarger(o, kWarriorDrawnScale);
        break;
    }
    if (o.contains("children"))
        for (json& c : o["children"]) Dress(c, path, dressed);
}

// ---- ordinary enemies: one template per level, "Enemy01", "Enemy02", ...: the enemy itself, or a group
// holding the one member its clones are filled with; a kind is a run of levels with the same material ----
bool IsLevelName(const std::string& name) {
    return name.size() > 5 && name.compare(0, 5, "Enemy") == 0 &&
           std::all_of(name.begin() + 5, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The enemies a level's template brings; empty for any other template.
std::vector<json*> LevelMembers(json& t) {
    std::vector<json*> members;
    if (!IsLevelName(t.value("name", ""))) return members;
    if (HasComponent(t, "Enemy")) return {&t};
    if (!HasComponent(t, "EnemyGroup") || !t.contains("children")) return members;
    for (json& c : t["children"])
        if (HasComponent(c, "Enemy")) members.push_back(&c);
    return members;
}

std::string MaterialOf(const json& t) {
    json m = FieldOf(t, "Enemy", "_enemyMaterial");
    return m.is_array() && !m.empty() && m[0].is_string() ? m[0].get<std::string>() : "";
}

json* BodyOf(json& t) {
    if (t.contains("children"))
        for (json& c : t["children"])
            if (c.value("name", "") == "Body" && HasComponent(c, "Look")) return &c;
    return nullptr;
}

// The bodies of the bosses and the tutorial's enemies, which no level grows.
void DrawFiguresLarger(json& templates) {
    for (json& t : templates)
        if (!IsLevelName(t.value("name", "")) && (HasComponent(t, "Boss") || HasComponent(t, "Enemy")))
            if (json* body = BodyOf(t)) DrawLarger(*body, kEnemyDrawnScale);
}

void GrowEnemiesByLevel(json& templates) {
    std::vector<std::pair<std::string, std::vector<json*>>> levels;
    for (json& t : templates)
        if (std::vector<json*> members = LevelMembers(t); !members.empty())
            levels.emplace_back(t.value("name", ""), std::move(members));
    std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t first = 0; first < levels.size();) {
        const std::string material = MaterialOf(*levels[first].second[0]);
        size_t last = first;
        while (last + 1 < levels.size() && MaterialOf(*levels[last + 1].second[0]) == material) ++last;
        for (size_t i = first; i <= last; ++i) {
            if (material.empty() || i == first) {
                for (json* member : levels[i].second)
                    if (json* body = BodyOf(*member)) DrawLarger(*body, kEnemyDrawnScale);
                continue;
            }
            const double t = static_cast<double>(i - first) / static_cast<double>(last - first);
            const double s = 1.0 + kEnemyGrowth * t;
            Colour tint{};
            for (size_t k = 0; k < 4; ++k) tint[k] = 1.0 + (kEnemyTintAtLast[k] - 1.0) * t;
            for (json* member : levels[i].second) {
                json* body = BodyOf(*member);
                if (!body) continue;
                SetScale(*body, {s * kEnemyDrawnScale, s * kEnemyDrawnScale, s * kEnemyDrawnScale});
                // The tint names only the ordinary material: the hit material keeps its red flash.
                for (json& c : (*body)["components"])
                    if (c.value("class", "") == "Look")
                        c["fields"]["tints"] =
                            json::array({json{{"material", material}, {"color", ColourJson(tint)}}});
            }
        }
        first = last + 1;
    }
}

}  // namespace

LineColours LineColoursOf(int line) {
    const Team& t = kTeams[static_cast<size_t>(std::clamp(line, 0, static_cast<int>(std::size(kTeams)) - 1))];
    return {t.tunic, t.crest};
}

void AddLooks(json& objects, json& templates) {
    std::vector<int> dressed(std::size(kRules), 0);
    for (json& o : objects) Dress(o, "", dressed);
    for (json& t : templates) Dress(t, "", dressed);
    for (size_t i = 0; i < std::size(kRules); ++i)
        if (dressed[i] == 0)
            throw std::runtime_error(std::string("scenegen: no object for the look of ") + kRules[i].pattern);
    GrowEnemiesByLevel(templates);
    DrawFiguresLarger(templates);
}

}  // namespace lh::scenegen
