/*
 * Builds an offscreen colour image with optional depth, copies it out and frees it. ensure() is
 * cheap to call before each draw, since it rebuilds only when the size or the wish for depth
 * differs. A nonzero fbo_ marks a usable target, and release() brings back the empty state.
 */
#include "frontend/render_target.h"

namespace lh {

bool RenderTarget::ensure(glm::ivec2 size, bool depth) {
    // A collapsed 0 by 720 request becomes 1 by 720, as GL calls a zero-sized attachment
    // incomplete.
    size = glm::max(size, glm::ivec2(1));
    if (fbo_ && size == size_ && depth == hasDepth_) return true;
    release();
    gl::GenTextures(1, &color_);
    gl::BindTexture(GL_TEXTURE_2D, color_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::GenFramebuffers(1, &fbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (depth) {
        gl::GenRenderbuffers(1, &depth_);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = size;
    hasDepth_ = depth;
    // Dropping fbo_ here makes the next call try again instead of taking the early return.
    if (!ok) release();
    return ok;
}

void RenderTarget::release() {
    // The destructor comes here too, even when the GL entry points were never loaded.
    if (!gl::DeleteFramebuffers) return;
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (color_) gl::DeleteTextures(1, &color_);
    if (depth_) gl::DeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    size_ = glm::ivec2(0);
}

void RenderTarget::blitTo(GLuint target, glm::ivec2 targetSize) const {
    if (!fbo_) return;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // Equal sizes copy pixel for pixel; only a stretch needs smoothing.
    GLenum filter = size_ == targetSize ? GL_NEAREST : GL_LINEAR;
    gl::BlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, targetSize.x, targetSize.y, GL_COLOR_BUFFER_BIT,
                        filter);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace lh
