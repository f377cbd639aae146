// A ray in world space: what a tap on the screen turns into and what the physics layer casts.
// Kept apart from the physics header so the camera can hand out rays without pulling in the world.
#pragma once

#include <glm/glm.hpp>

namespace lh {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length when it comes from the camera

    glm::vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace lh
