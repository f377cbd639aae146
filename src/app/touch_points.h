// Where a finger lands to reach something on the screen, in screen pixels: the control at a path (its
// rectangle's centre) and the first live object of a class (through the main camera, at the centre of its
// first hit volume). The script runner's `press` and `touch` aim there, and the browser page answers its
// tests with the same points.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

namespace lh {

class GameObject;
class World;

// The first live (active, with the component enabled) object with a component of class `className`; null
// with one sentence in `error` when there is none or no such class.
GameObject* FirstLiveObjectOf(World& world, const std::string& className, std::string& error);

// The centre of the control at `path`; nullopt with one sentence in `error` when there is nothing of it to
// press.
std::optional<glm::vec2> PressPointOf(World& world, const std::string& path, std::string& error);
// Where the first live object with a component of class `className` shows; nullopt and `error` when none
// does.
std::optional<glm::vec2> TouchPointOf(World& world, const std::string& className, std::string& error);

}  // namespace lh
