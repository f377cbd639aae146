// The low-poly unit meshes every look is built from: box, sphere, cylinder and cone spanning -0.5..0.5 on
// each axis, plus the ground quad of shadows and particles. Positions only: the renderer shades flat from the
// screen-space slope of the surface, so each facet reads as one colour and any scaling stays correct.
// Triangles wind counter-clockwise about their outward normal (right-hand rule).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/look/look.h"

namespace lh {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<uint16_t> indices;
};

// Box, Sphere, Cylinder, Cone (a capsule is composed of these by the look).
MeshData BuildUnitMesh(LookShape shape);
// A quad on x/y from -0.5 to 0.5, facing +z.
MeshData BuildUnitQuad();

}  // namespace lh
