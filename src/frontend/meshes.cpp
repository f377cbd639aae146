/*
 * Generates the vertex and index lists of the unit meshes in code. BuildUnitMesh picks a builder
 * by shape; the builders add vertices with push() and faces with triangle(), which corrects the
 * winding from a rough outward direction. That lets them list corners in whichever order is handy.
 * The quad is written out by hand, already counter-clockwise seen from +z.
 */
#include "frontend/meshes.h"

#include <cmath>

namespace lh {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSides = 8;  // around cylinders, cones and spheres
constexpr int kRings = 5;  // from pole to pole of a sphere

// Returns the new vertex's index. Indices have 16 bits, so a mesh must stay within 65536 vertices;
// the sphere, the largest here, has 2 + 4 * 8 = 34.
uint16_t push(MeshData& m, glm::vec3 p) {
    m.positions.push_back(p);
    return static_cast<uint16_t>(m.positions.size() - 1);
}

// Adds the triangle turned so that it winds counter-clockwise seen from `outside` of it.
void triangle(MeshData& m, uint16_t a, uint16_t b, uint16_t c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // Exchanging two corners reverses the winding; only the sign of the dot product counts, so
    // `outward` need not be exact or of unit length.
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

MeshData box() {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            glm::vec3 n(0.0f);
            n[axis] = static_cast<float>(sign);
            // `u` and `v` are the other two axes in cyclic order, so u cross v points along the
            // positive axis. The corners thus wind correctly for sign 1, and triangle() turns them
            // for sign -1.
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            glm::vec3 c = n * 0.5f;
            uint16_t a = push(m, c - u * 0.5f - v * 0.5f);
            uint16_t b = push(m, c + u * 0.5f - v * 0.5f);
            uint16_t d = push(m, c + u * 0.5f + v * 0.5f);
            uint16_t e = push(m, c - u * 0.5f + v * 0.5f);
            triangle(m, a, b, d, n);
            triangle(m, a, d, e, n);
        }
    return m;
}

glm::vec3 ring(int i, float radius, float y) {
    float a = 2.0f * kPi * static_cast<float>(i) / kSides;
    return glm::vec3(std::cos(a) * radius, y, std::sin(a) * radius);
}

MeshData sphere() {
    MeshData m;
    uint16_t top = push(m, glm::vec3(0, 0.5f, 0));
    uint16_t bottom = push(m, glm::vec3(0, -0.5f, 0));
    std::vector<uint16_t> rows;  // (kRings - 1) rows of kSides
    for (int r = 1; r < kRings; ++r) {
        // The angle down from the top pole, 36 degrees for row 1. The poles are single vertices,
        // so r stays within 1 to 4.
        float t = kPi * static_cast<float>(r) / kRings;
        for (int i = 0; i < kSides; ++i)
            rows.push_back(push(m, ring(i, 0.5f * std::sin(t), 0.5f * std::cos(t))));
    }
    auto at = [&](int r, int i) { return rows[static_cast<size_t>(r * kSides + (i % kSides))]; };
    auto out = [&](uint16_t a, uint16_t b, uint16_t c) {
        // The sphere is centred on the origin, so the sum of the corners points outwards.
        triangle(m, a, b, c, m.positions[a] + m.positions[b] + m.positions[c]);
    };
    for (int i = 0; i < kSides; ++i) {
        out(top, at(0, i), at(0, i + 1));
        out(bottom, at(kRings - 2, i), at(kRings - 2, i + 1));
        for (int r = 0; r + 1 < kRings - 1; ++r) {
            out(at(r, i), at(r + 1, i), at(r + 1, i + 1));
            out(at(r, i), at(r + 1, i + 1), at(r, i + 1));
        }
    }
    return m;
}

MeshData cylinderOrCone(bool cone) {
    MeshData m;
    // The centre of the cap for a cylinder, the apex for a cone. `upper` stays empty for a cone,
    // so only the cylinder branch may index it.
    uint16_t top = push(m, glm::vec3(0, 0.5f, 0));
    uint16_t bottom = push(m, glm::vec3(0, -0.5f, 0));
    std::vector<uint16_t> lower, upper;
    for (int i = 0; i < kSides; ++i) {
        lower.push_back(push(m, ring(i, 0.5f, -0.5f)));
        if (!cone) upper.push_back(push(m, ring(i, 0.5f, 0.5f)));
    }
    for (int i = 0; i < kSides; ++i) {
        int j = (i + 1) % kSides;
        triangle(m, bottom, lower[i], lower[j], glm::vec3(0, -1, 0));
        // The sum of two neighbouring rim directions points out through the middle of the facet.
        glm::vec3 side = ring(i, 1.0f, 0.0f) + ring(j, 1.0f, 0.0f);
        if (cone) {
            triangle(m, top, lower[i], lower[j], side + glm::vec3(0, 0.5f, 0));
        } else {
            triangle(m, top, upper[i], upper[j], glm::vec3(0, 1, 0));
            triangle(m, lower[i], upper[i], upper[j], side);
            triangle(m, lower[i], upper[j], lower[j], side);
        }
    }
    return m;
}

}  // namespace

MeshData BuildUnitMesh(LookShape shape) {
    switch (shape) {
        case LookShape::Sphere:
            return sphere();
        case LookShape::Cylinder:
            return cylinderOrCone(false);
        case LookShape::Cone:
            return cylinderOrCone(true);
        case LookShape::Box:
        case LookShape::Capsule:
            break;
    }
    return box();
}

MeshData BuildUnitQuad() {
    MeshData m;
    m.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace lh
