// The default scene of the game, written as rules a designer can retune: named layout constants and
// small helpers that place the camera, the ground, the lanes, the spawn points, the base and the UI
// canvas. scenegen writes the result to assets/scene.json; a test keeps that file equal to it.
#pragma once

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lh::scenegen {

using nlohmann::json;
using Vec3 = std::array<double, 3>;

// The whole scene file: {"format": 1, "objects": [...], "templates": [...]}.
json BuildDefaultScene();
// A scene as scenegen writes it: two-space indent, lists of plain values on one line, the keys of an
// object in a fixed order (name, active, class, transform, fields, components, children, then the
// rest alphabetically), a final newline.
std::string SceneText(const json& scene);
// SceneText(BuildDefaultScene()): what assets/scene.json holds.
std::string DefaultSceneText();

// ---- helpers for rules; each returns a value to be placed, so nothing holds a reference into an array ----

// Rounded to a thousandth, so that the file stays the same whatever the maths library's last digit.
double Round(double v);
json Vector(const Vec3& v);
// {"name": name, "transform": {"position": position}}; rotation and scale only when given.
json Object(const std::string& name, const Vec3& position = {0, 0, 0});
void SetRotation(json& object, const Vec3& eulerDegrees);
void SetScale(json& object, const Vec3& scale);
void SetActive(json& object, bool active);
void AddChild(json& parent, json child);
void AddComponent(json& object, const std::string& className, json fields = json::object());
// A reference to a template object, as component fields write it.
json TemplateRef(const std::string& path);

// ---- colours, UI widgets and looks, shared by the rule files ----

using Colour = std::array<double, 4>;  // r, g, b, a in 0..1
json ColourJson(const Colour& c);
// The plate of every window and panel: opaque, so nothing under an open window shows through its text.
inline constexpr Colour kWindowPlate{0.11, 0.14, 0.21, 1};
// The screens' palette: text, muted captions, and the plates of buy, info, gem and gold buttons.
inline constexpr Colour kWhite{1, 1, 1, 1};
inline constexpr Colour kMuted{0.7, 0.74, 0.82, 1};
inline constexpr Colour kGreen{0.3, 0.74, 0.36, 1};
inline constexpr Colour kBlue{0.27, 0.52, 0.9, 1};
inline constexpr Colour kPurple{0.56, 0.38, 0.86, 1};
inline constexpr Colour kGold{1, 0.84, 0.22, 1};
// A point or size on the UI plane (z unused).
json Flat(double x, double y);
// A rectangle of w x h centred at (x, y) from the anchor point (ax, ay) of its parent, as fractions from
// the parent's top-left corner.
json At(double ax, double ay, double x, double y, double w, double h);
// The whole parent, less `insetX` on the left and right and `insetY` at the top and bottom.
json Fill(double insetX = 0, double insetY = 0);
// An object with a RectTransform.
json Widget(const std::string& name, json rect);
// Where `widget` sits instead on a landscape canvas (a rectangle as At, Fill or a strip make it).
void AddLandscape(json& widget, json rect);
// An Image; `blocksTaps` false lets taps through to the control under it.
void AddImage(json& o, const std::string& sprite, const Colour& colour = {1, 1, 1, 1},
              bool blocksTaps = true);
json Label(const std::string& name, json rect, const std::string& text, int fontSize = 44,
           const Colour& colour = {1, 1, 1, 1}, const std::string& alignment = "center");
// One part of a Look: shape, offset, size, colour, the limb it moves with ("" for the body), rotation.
json Part(const std::string& shape, const Vec3& offset, const Vec3& size, const Colour& colour,
          const std::string& limb = "", const Vec3& rotation = {0, 0, 0});
// A Look of `parts`; a negative shadow radius leaves the renderer's default.
void AddLook(json& object, json parts, double shadowRadius = -1.0);

// ---- finding what earlier rules built ----

// The object at a path of names from the roots in `objects` ("Canvas/GameScreen"); nullptr when a name on
// the way is missing. Two siblings of one name on the way make the path ambiguous, and that throws: a rule
// must not silently pick one of them.
json* FindPath(json& objects, const std::string& path);
const json* FindPath(const json& objects, const std::string& path);
// FindPath where the object must be there; `rule` says who needs it in the error ("the battle").
json& NeedPath(json& objects, const std::string& path, const std::string& rule);
const json& NeedPath(const json& objects, const std::string& path, const std::string& rule);
// An object's position; {0, 0, 0} when its transform has none.
Vec3 PositionOf(const json& object);
// A list field of object paths.
json PathList(const std::vector<std::string>& paths);
// Inserts `child` before the first child of `screen` whose name ends in "Window", so that every window
// covers it; last when there is none.
void InsertBeforeWindows(json& screen, json child);
// Moves the child `name` of `screen` (when it has one) to just before its first window, or last.
void RaiseBeforeWindows(json& screen, const std::string& name);

// The battlefield as the base scene lays it out: the lanes "Lane0", "Lane1", ... under "Lanes" (the
// crossing bands beside them are no lanes), the base, and the spawn line at the first spawn point.
struct Battlefield {
    std::vector<double> laneX;  // lane centres, in file order
    double laneWidth = 5.0;
    double baseZ = 0.0;
    double spawnZ = 36.0;
    double along(double fraction) const { return baseZ + (spawnZ - baseZ) * fraction; }
    double leftEdge() const { return *std::min_element(laneX.begin(), laneX.end()) - laneWidth / 2; }
    double rightEdge() const { return *std::max_element(laneX.begin(), laneX.end()) + laneWidth / 2; }

    // Where enemies walk: the navigation's shortest way from a spawn point to the base. Down a lane they
    // cut from its spawn point (the lane's centre) toward its inner edge at the near end, and those from
    // the middle spawn point hug that edge all the way. Defences go where both ways pass.
    static constexpr double kPathInset = 0.5;  // how far inside the inner edge the huggers walk
    // +1 for a lane right of the middle, -1 left of it: the direction of the lane's outer edge.
    double outward(size_t lane) const { return laneX[lane] < 0 ? -1.0 : 1.0; }
    // x of the enemies hugging the lane's inner edge.
    double innerPathX(size_t lane) const {
        return laneX[lane] - outward(lane) * (laneWidth / 2 - kPathInset);
    }
    // x of the enemies cutting from the lane's spawn point toward its inner edge, at depth z.
    double cuttingPathX(size_t lane, double z) const {
        const double t = std::clamp(z / spawnZ, 0.0, 1.0);
        return innerPathX(lane) + (laneX[lane] - innerPathX(lane)) * t;
    }
    // Midway between the two ways: a defence here reaches both.
    double pathMiddleX(size_t lane, double z) const { return (innerPathX(lane) + cuttingPathX(lane, z)) / 2; }
};
// Throws, naming `rule`, when "Lanes", "Base" or "SpawnPoints" is missing or fewer than `minLanes` lanes are.
Battlefield ReadBattlefield(const json& objects, const std::string& rule, size_t minLanes);

}  // namespace lh::scenegen
