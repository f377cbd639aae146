#include "scenegen/default_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "scenegen/ads.h"
#include "scenegen/battle.h"
#include "scenegen/defenders.h"
#include "scenegen/looks.h"
#include "scenegen/powers.h"
#include "scenegen/progression.h"
#include "scenegen/screens.h"
#include "scenegen/settings.h"
#include "scenegen/tutorial.h"

namespace lh::scenegen {

namespace {

// ---- the battlefield: world units, +z from the base toward the spawn line, +y up ----
constexpr int kLaneCount = 2;
constexpr double kLaneLength = 36.0;  // from the near end (z = 0) to the far end of a lane
constexpr double kLaneWidth = 5.0;
constexpr double kLaneSpacing = 7.0;      // between the centres of neighbouring lanes
constexpr double kSpawnBeyondLane = 2.0;  // spawn points stand this far past a lane's far end
constexpr double kBaseBehindLane = 3.0;   // the base stands this far behind the near end
constexpr double kGroundBeside = 60.0;    // ground beside the lanes: a landscape screen sees far to the sides
constexpr double kGroundBeyondSpawn = 24.0;  // and beyond the spawn line, over the gates
constexpr double kGroundBehindBase = 24.0;   // and behind the base: a tall phone's view reaches far below it
constexpr double kCrossingDepth = 6.0;  // walkable bands joining the lanes at the spawn line and at the base

// ---- the camera: far behind and above the base, looking down at the lanes through a long lens ----
// The long lens keeps near and far nearly the same size, so the fight at the squads' line and the spawn gates
// reads as large as the base: on a portrait phone the gates stand just under the level and base bars, the
// base just above the spell bar, and the weapons just outside the lanes' edges.
constexpr double kCameraElevation = 40.0;     // degrees above the ground, looking down at the aim point
constexpr double kCameraDistance = 180.0;     // from the aim point
constexpr double kCameraAimAlongLanes = 0.5;  // fraction of the lane length
constexpr double kCameraFieldOfView = 14.5;   // degrees, vertical, on screens wide enough for the field
// Narrower screens (every phone held upright, tablets turned to portrait) widen the view until the lanes'
// near end and this much ground beyond each outer edge fit across: the build spots, the turret guns and the
// towers stand there.
constexpr double kCameraFitBeyondLanes = 3.6;

constexpr double kPi = 3.14159265358979323846;

double laneX(int lane) {
    return (lane - (kLaneCount - 1) / 2.0) * kLaneSpacing;
}
double baseZ() {
    return -kBaseBehindLane;
}
double spawnZ() {
    return kLaneLength + kSpawnBeyondLane;
}

json camera() {
    const double elevation = kCameraElevation * kPi / 180.0;
    const double aimZ = kLaneLength * kCameraAimAlongLanes;
    const double height = kCameraDistance * std::sin(elevation);
    const double z = aimZ - kCameraDistance * std::cos(elevation);
    json cam = Object("Main Camera", {0, height, z});
    SetRotation(cam, {kCameraElevation, 0, 0});  // positive pitch looks down
    // Depth of the lanes' near end along the camera's forward axis.
    const double toNear = -z * std::cos(elevation) + height * std::sin(elevation);
    const double span = (kLaneCount - 1) * kLaneSpacing + kLaneWidth + 2 * kCameraFitBeyondLanes;
    AddComponent(cam, "Camera",
                 {{"fieldOfView", kCameraFieldOfView},
                  {"near", 1.0},
                  {"far", 400.0},
                  {"fitWidth", span},
                  {"fitDistance", toNear}});
    return cam;
}

// A flat plane under everything: its scale is its size in x and z.
json ground() {
    double minZ = baseZ() - kGroundBehindBase;
    double maxZ = spawnZ() + kGroundBeyondSpawn;
    double width = (kLaneCount - 1) * kLaneSpacing + kLaneWidth + 2 * kGroundBeside;
    json g = Object("Ground", {0, 0, (minZ + maxZ) / 2});
    SetScale(g, {width, 1, maxZ - minZ});
    return g;
}

// Each lane is a strip the enemies walk down; its scale is its width and length, and it is walkable ground.
// Two crossing bands join the lanes: one along the spawn line (the middle spawn point stands on it) and
// one in front of the base, so that everything that walks reaches the base and nothing leaves the lanes.
json lanes() {
    json root = Object("Lanes");
    for (int i = 0; i < kLaneCount; ++i) {
        json lane = Object("Lane" + std::to_string(i), {laneX(i), 0, kLaneLength / 2});
        SetScale(lane, {kLaneWidth, 1, kLaneLength});
        AddComponent(lane, "NavGround", {{"size", Vector({kLaneWidth, 0, kLaneLength})}});
        AddChild(root, std::move(lane));
    }
    double span = (kLaneCount - 1) * kLaneSpacing + kLaneWidth;
    json far = Object("SpawnCrossing", {0, 0, spawnZ()});
    AddComponent(far, "NavGround", {{"size", Vector({span, 0, kCrossingDepth})}});
    AddChild(root, std::move(far));
    json near = Object("BaseCrossing", {0, 0, baseZ() + kCrossingDepth / 4});
    AddComponent(near, "NavGround", {{"size", Vector({span, 0, kCrossingDepth})}});
    AddChild(root, std::move(near));
    return root;
}

// One point beyond the far end of every lane, and between them the point at index 1, where bosses
// and tutorial enemies enter: the spawner needs at least two points and uses index 1 for those.
json spawnPoints() {
    std::vector<Vec3> points;
    for (int i = 0; i < kLaneCount; ++i) points.push_back({laneX(i), 0, spawnZ()});
    points.insert(points.begin() + 1, Vec3{0, 0, spawnZ()});
    json root = Object("SpawnPoints");
    for (size_t i = 0; i < points.size(); ++i) AddChild(root, Object("Point" + std::to_string(i), points[i]));
    return root;
}

// The base; its sound is the alarm the window rings when the base is about to fall.
json base() {
    json b = Object("Base", {0, 0, baseZ()});
    AddComponent(b, "AudioSource", {{"clip", "alarm"}, {"volume", 0.8}});
    return b;
}

// The root of the UI: a rectangle stretched over the whole screen. Layouts are written for a 1080x2340
// portrait phone; every other screen gets a canvas that holds that whole layout (a shorter phone or a
// tablet more width, a landscape screen the reference turned), so nothing anchored leaves the screen.
json canvas() {
    json c = Object("Canvas");
    AddComponent(c, "RectTransform",
                 {{"anchorMin", Vector({0, 0, 0})},
                  {"anchorMax", Vector({1, 1, 0})},
                  {"sizeDelta", Vector({0, 0, 0})}});
    AddComponent(c, "UiScaler", {{"expand", true}, {"turnWithScreen", true}});
    return c;
}

}  // namespace

double Round(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0" in the file
}

json Vector(const Vec3& v) {
    return json::array({Round(v[0]), Round(v[1]), Round(v[2])});
}

json Object(const std::string& name, const Vec3& position) {
    return json{{"name", name}, {"transform", {{"position", Vector(position)}}}};
}

void SetRotation(json& object, const Vec3& eulerDegrees) {
    object["transform"]["rotation"] = Vector(eulerDegrees);
}
void SetScale(json& object, const Vec3& scale) {
    object["transform"]["scale"] = Vector(scale);
}
void SetActive(json& object, bool active) {
    object["active"] = active;
}
void AddChild(json& parent, json child) {
    parent["children"].push_back(std::move(child));
}

void AddComponent(json& object, const std::string& className, json fields) {
    object["components"].push_back(json{{"class", className}, {"fields", std::move(fields)}});
}

json TemplateRef(const std::string& path) {
    return json{{"template", path}};
}

json ColourJson(const Colour& c) {
    return json::array({Round(c[0]), Round(c[1]), Round(c[2]), Round(c[3])});
}

json Flat(double x, double y) {
    return Vector({x, y, 0});
}

json At(double ax, double ay, double x, double y, double w, double h) {
    return json{{"anchorMin", Flat(ax, ay)},
                {"anchorMax", Flat(ax, ay)},
                {"anchoredPosition", Flat(x, y)},
                {"sizeDelta", Flat(w, h)}};
}

json Fill(double insetX, double insetY) {
    return json{
        {"anchorMin", Flat(0, 0)}, {"anchorMax", Flat(1, 1)}, {"sizeDelta", Flat(-2 * insetX, -2 * insetY)}};
}

json Widget(const std::string& name, json rect) {
    json o{{"name", name}};
    AddComponent(o, "RectTransform", std::move(rect));
    return o;
}

void AddLandscape(json& widget, json rect) {
    AddComponent(widget, "LandscapeRect", std::move(rect));
}

void AddImage(json& o, const std::string& sprite, const Colour& colour, bool blocksTaps) {
    json fields{{"sprite", sprite}, {"color", ColourJson(colour)}};
    if (!blocksTaps) fields["raycastTarget"] = false;
    AddComponent(o, "Image", std::move(fields));
}

json Label(const std::string& name, json rect, const std::string& text, int fontSize, const Colour& colour,
           const std::string& alignment) {
    json o = Widget(name, std::move(rect));
    json fields{{"text", text}, {"fontSize", fontSize}, {"color", ColourJson(colour)}};
    if (alignment != "center") fields["alignment"] = alignment;
    AddComponent(o, "Text", std::move(fields));
    return o;
}

json Part(const std::string& shape, const Vec3& offset, const Vec3& size, const Colour& colour,
          const std::string& limb, const Vec3& rotation) {
    json p{
        {"shape", shape}, {"offset", Vector(offset)}, {"size", Vector(size)}, {"color", ColourJson(colour)}};
    if (!limb.empty()) p["limb"] = limb;
    if (rotation != Vec3{0, 0, 0}) p["rotation"] = Vector(rotation);
    return p;
}

void AddLook(json& object, json parts, double shadowRadius) {
    json fields{{"parts", std::move(parts)}};
    if (shadowRadius >= 0) fields["shadowRadius"] = Round(shadowRadius);
    AddComponent(object, "Look", std::move(fields));
}

namespace {
// The one object named `name` in the array `level`; nullptr when there is none.
template <class Json>
Json* OnlyNamed(Json& level, const std::string& name, const std::string& path) {
    Json* found = nullptr;
    for (Json& o : level) {
        if (o.value("name", "") != name) continue;
        if (found)
            throw std::runtime_error("scenegen: the path '" + path +
                                     "' is ambiguous: two objects are named " + name);
        found = &o;
    }
    return found;
}

template <class Json>
Json* FindIn(Json& objects, const std::string& path) {
    Json* level = &objects;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        Json* found = OnlyNamed(*level, path.substr(start, end - start), path);
        if (!found || end == path.size()) return found;
        auto children = found->find("children");
        if (children == found->end()) return nullptr;
        level = &*children;
        start = end + 1;
    }
}
}  // namespace

json* FindPath(json& objects, const std::string& path) {
    return FindIn(objects, path);
}
const json* FindPath(const json& objects, const std::string& path) {
    return FindIn(objects, path);
}

json& NeedPath(json& objects, const std::string& path, const std::string& rule) {
    return const_cast<json&>(NeedPath(static_cast<const json&>(objects), path, rule));
}
const json& NeedPath(const json& objects, const std::string& path, const std::string& rule) {
    if (const json* o = FindPath(objects, path)) return *o;
    throw std::runtime_error("scenegen: " + rule + " needs an object at '" + path + "'");
}

Vec3 PositionOf(const json& object) {
    Vec3 p{0, 0, 0};
    if (object.contains("transform") && object["transform"].contains("position"))
        for (size_t i = 0; i < 3; ++i) p[i] = object["transform"]["position"][i].get<double>();
    return p;
}

json PathList(const std::vector<std::string>& paths) {
    json out = json::array();
    for (const std::string& p : paths) out.push_back(p);
    return out;
}

void InsertBeforeWindows(json& screen, json child) {
    if (!screen.contains("children")) screen["children"] = json::array();
    json& children = screen["children"];
    auto firstWindow = std::find_if(children.begin(), children.end(), [](const json& c) {
        const std::string n = c.value("name", "");
        return n.size() > 6 && n.compare(n.size() - 6, 6, "Window") == 0;
    });
    children.insert(firstWindow, std::move(child));
}

void RaiseBeforeWindows(json& screen, const std::string& name) {
    json& children = screen["children"];
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const json& c) { return c.value("name", "") == name; });
    if (it == children.end()) return;
    json child = std::move(*it);
    children.erase(it);
    InsertBeforeWindows(screen, std::move(child));
}

Battlefield ReadBattlefield(const json& objects, const std::string& rule, size_t minLanes) {
    Battlefield f;
    for (const json& lane : NeedPath(objects, "Lanes", rule).value("children", json::array())) {
        const std::string name = lane.value("name", "");
        if (name.size() < 5 || name.compare(0, 4, "Lane") != 0 ||
            !std::isdigit(static_cast<unsigned char>(name[4])))
            continue;
        f.laneX.push_back(PositionOf(lane)[0]);
        if (lane.contains("transform") && lane["transform"].contains("scale"))
            f.laneWidth = lane["transform"]["scale"][0].get<double>();
    }
    if (f.laneX.size() < minLanes)
        throw std::runtime_error("scenegen: " + rule + " needs " + std::to_string(minLanes) +
                                 " lanes, found " + std::to_string(f.laneX.size()));
    f.baseZ = PositionOf(NeedPath(objects, "Base", rule))[2];
    const json& points = NeedPath(objects, "SpawnPoints", rule);
    f.spawnZ = points.contains("children") && !points["children"].empty()
                   ? PositionOf(points["children"][0])[2]
                   : PositionOf(points)[2];
    return f;
}

json BuildDefaultScene() {
    json objects = json::array();
    objects.push_back(camera());
    objects.push_back(ground());
    objects.push_back(lanes());
    objects.push_back(spawnPoints());
    objects.push_back(base());
    objects.push_back(canvas());
    AddScreens(objects);
    json templates = json::array();
    AddBattle(objects, templates);
    AddDefenders(objects, templates);
    AddPowers(objects, templates);
    AddProgression(objects);
    LayUpgradeCardsSideBySide(objects);
    AddTutorial(objects);
    AddAds(objects);
    // The unit and tower panels belong to the defenders' controls: those go last among the game screen's
    // controls, so that the panels draw over every other control (the bonus buttons on the right).
    RaiseBeforeWindows(NeedPath(objects, "Canvas/GameScreen", "the panels"), "DefendersUI");
    // After every rule that adds to the canvas: the settings window is drawn over all of it.
    AddSettings(objects);
    // Last: the looks dress what the rules above built.
    AddLooks(objects, templates);
    return json{{"format", 1}, {"objects", std::move(objects)}, {"templates", std::move(templates)}};
}

namespace {

// Keys a reader looks for first; any other key follows in alphabetical order.
const std::vector<std::string> kKeyOrder = {"format",     "name",     "active",   "class",    "enabled",
                                            "transform",  "position", "rotation", "scale",    "fields",
                                            "components", "children", "objects",  "templates"};

bool isFlat(const json& v) {
    if (!v.is_array()) return false;
    for (const auto& e : v)
        if (e.is_structured()) return false;
    return true;
}

void write(const json& v, int indent, std::string& out) {
    const std::string pad(indent + 2, ' ');
    if (v.is_object() && !v.empty()) {
        std::vector<std::string> keys;
        for (const auto& k : kKeyOrder)
            if (v.contains(k)) keys.push_back(k);
        for (const auto& [k, e] : v.items())
            if (std::find(kKeyOrder.begin(), kKeyOrder.end(), k) == kKeyOrder.end()) keys.push_back(k);
        out += "{\n";
        for (size_t i = 0; i < keys.size(); ++i) {
            out += pad + json(keys[i]).dump() + ": ";
            write(v.at(keys[i]), indent + 2, out);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
    } else if (v.is_array() && !v.empty() && !isFlat(v)) {
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += pad;
            write(v[i], indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "]";
    } else if (v.is_array()) {
        out += "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].dump();
        out += "]";
    } else {
        out += v.dump();
    }
}

}  // namespace

std::string SceneText(const json& scene) {
    std::string out;
    write(scene, 0, out);
    return out + "\n";
}

std::string DefaultSceneText() {
    return SceneText(BuildDefaultScene());
}

}  // namespace lh::scenegen
