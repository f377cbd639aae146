// The default scene of the game, written as rules a designer can retune: named layout constants and
// small helpers that place the camera, the ground, the lanes, the spawn points, the base and the UI
// canvas. scenegen writes the result to assets/scene.json; a test keeps that file equal to it.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>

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

}  // namespace lh::scenegen
