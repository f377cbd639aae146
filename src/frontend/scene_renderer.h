// The 3D pass: the frame's instance lists drawn into a render target of the scene's own resolution, with a
// directional light over a sky/ground ambient, flat-shaded facets, blob shadows and particle billboards, then
// stretched onto the window. One draw call per mesh kind and pass, so the count stays flat with the crowd.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "frontend/gl.h"
#include "frontend/render_target.h"
#include "frontend/scene_gather.h"

namespace lh {

struct SceneLighting {
    glm::vec3 lightDirection = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));  // the way the light travels
    glm::vec3 lightColor{0.78f, 0.76f, 0.7f};
    glm::vec3 skyAmbient{0.5f, 0.55f, 0.65f};
    glm::vec3 groundAmbient{0.3f, 0.27f, 0.24f};
    glm::vec4 clearColor{0.52f, 0.72f, 0.88f, 1.0f};
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();

    // Needs a current context with the GL entry points loaded.
    bool init(const std::string& versionLine, std::string& error);

    // Draws the frame into the render target, made (or remade) at `size` pixels.
    void render(const SceneFrame& frame, glm::ivec2 size);
    // Stretches the render target over framebuffer `target` (0: the window) of `targetSize` pixels.
    void present(GLuint target, glm::ivec2 targetSize) const { target_.blitTo(target, targetSize); }

    glm::ivec2 targetSize() const { return target_.size(); }
    SceneLighting lighting;

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indices = 0;
    };

    void drawMeshes(const std::array<std::vector<MeshInstance>, kMeshKinds>& lists, size_t& cursor);
    void uploadInstances(const SceneFrame& f);
    void bindInstances(GLsizeiptr offset);

    GLuint meshProgram_ = 0, shadowProgram_ = 0, particleProgram_ = 0;
    Mesh meshes_[kMeshKinds];
    Mesh quad_;
    GLuint instanceVbo_ = 0, shadowVbo_ = 0, particleVbo_ = 0;
    size_t instanceCapacity_ = 0;  // instances the instance buffer holds
    RenderTarget target_;
};

}  // namespace lh
