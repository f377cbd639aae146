// The UI pass on the GPU: the font atlas as one single-channel texture and the frame's UI triangles in one
// stream buffer, drawn in one call over the presented 3D scene with alpha blending.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/canvas2d.h"
#include "frontend/font.h"
#include "frontend/gl.h"

namespace lh {

class UiRenderer {
public:
    UiRenderer() = default;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    ~UiRenderer();

    bool init(const std::string& versionLine, const FontAtlas& font, std::string& error);
    // Draws over framebuffer `target` of `screen` pixels.
    void draw(const std::vector<UiVertex>& vertices, GLuint target, glm::ivec2 screen);

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
};

}  // namespace lh
