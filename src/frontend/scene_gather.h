// What the 3D pass draws this frame, collected from the world without touching OpenGL: the camera's view,
// one instance list per unit mesh (opaque, and fading for figures that die), blob shadows and particle
// billboards. Batching by mesh is what keeps the draw calls flat however many enemies walk the lanes.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "frontend/battle_overlay.h"
#include "platform/look/look.h"

namespace lh {

class World;

// Box, Sphere, Cylinder, Cone: the meshes of LookShape, capsules being made of the others.
constexpr int kMeshKinds = 4;

struct MeshInstance {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
};

struct ParticleInstance {
    glm::vec4 positionSize{0.0f};  // world position, billboard size
    glm::vec4 color{1.0f};
    glm::vec4 trail{
        0.0f};  // world offset of the streak's tail behind a fast particle (w unused); 0: a round dot
};

struct SceneFrame {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraRight{1, 0, 0};
    glm::vec3 cameraUp{0, 1, 0};
    bool sceneCamera = false;  // false: the fallback view over the lanes
    std::array<std::vector<MeshInstance>, kMeshKinds> opaque;
    std::array<std::vector<MeshInstance>, kMeshKinds> faded;
    std::vector<glm::vec4> shadows;  // ground x, z, radius, opacity
    std::vector<ParticleInstance> particles;
    int looks = 0;

    void clear();
    size_t instanceCount() const;
};

// The main Camera of the world, or a fixed view of the field when the scene has none.
// `aspect` is width over height of the display the scene fills. `battle` frosts slowed bodies and shakes
// and flashes a base just hit.
void GatherScene(World& world, float aspect, SceneFrame& out, const BattleLooks& battle = {});

}  // namespace lh
