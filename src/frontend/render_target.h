// An offscreen framebuffer with a colour texture and, if asked, a depth buffer. The 3D scene renders into
// one at its own resolution; the whole frame is composed in another at the window's size, which is then
// copied to the window: screenshots read it back, and a window system that cannot resize its surface (the
// offscreen driver's fixed pbuffer) still gets the full frame.
#pragma once

#include <glm/glm.hpp>

#include "frontend/gl.h"

namespace lh {

class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget() { release(); }

    // Makes (or remakes, when the size changed) the buffers; false when the driver refuses them.
    bool ensure(glm::ivec2 size, bool depth);
    void release();

    GLuint fbo() const { return fbo_; }
    glm::ivec2 size() const { return size_; }
    // Copies the colour onto `target` (0: the window) of `targetSize` pixels, stretched to fill it.
    void blitTo(GLuint target, glm::ivec2 targetSize) const;

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    glm::ivec2 size_{0};
    bool hasDepth_ = false;
};

}  // namespace lh
