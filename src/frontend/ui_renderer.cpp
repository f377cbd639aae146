/*
 * Draws the UI's triangle list with one shader, one font atlas texture and one vertex buffer.
 * init() must succeed, with a current GL context, before draw() does anything; it uploads the
 * atlas once, while draw() uploads the vertices afresh at each call. Glyphs and solid shapes share
 * the shader, so the whole list goes out in a single draw call and keeps its order.
 */
#include "frontend/ui_renderer.h"

#include <cstddef>

namespace lh {

namespace {

// Positions come in pixels from the top left, and y is flipped for GL: on an 800 by 600 screen (0,
// 0) becomes (-1, 1) and (800, 600) becomes (1, -1).
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aEdge;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vEdge;
void main() {
    vUv = aUv;
    vColor = aColor;
    vEdge = aEdge;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Glyphs are distance fields: the edge threshold sits at vEdge and its softness follows the on-screen scale.
// Solid shapes sample a texel that reads 1.0, far inside any threshold.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vEdge;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.004);
    float a = smoothstep(vEdge - w, vEdge + w, d);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace

UiRenderer::~UiRenderer() {
    // The function pointer is null if GL was never loaded. init() makes the program first, so
    // without one there is nothing else to delete.
    if (!gl::DeleteProgram || !program_) return;
    gl::DeleteProgram(program_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteTextures(1, &atlas_);
}

bool UiRenderer::init(const std::string& version, const FontAtlas& font, std::string& error) {
    program_ = gl::BuildProgram(version, kUiVs, kUiFs, error);
    if (!program_) return false;
    gl::GenTextures(1, &atlas_);
    gl::BindTexture(GL_TEXTURE_2D, atlas_);
    // Rows of one-byte texels are tightly packed; with the default alignment of 4, an atlas whose
    // width is not a multiple of 4 would be read skewed.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                   font.pixels().data());
    // GL's default minifying filter expects mipmaps, and this texture has none.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::GenVertexArrays(1, &vao_);
    gl::BindVertexArray(vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(UiVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(UiVertex, pos)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    gl::EnableVertexAttribArray(2);
    // Colour travels as four bytes, and GL_TRUE scales them so that 255 reaches the shader as 1.0.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(UiVertex, rgba)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(UiVertex, edge)));
    gl::BindVertexArray(0);
    return true;
}

void UiRenderer::draw(const std::vector<UiVertex>& vertices, GLuint target, glm::ivec2 screen) {
    if (vertices.empty() || !program_) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Viewport(0, 0, screen.x, screen.y);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha has its own factors, so the target's alpha builds up as coverage: half over half gives
    // 0.75, where the colour factors would give 0.5.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(program_);
    gl::Uniform2f(gl::GetUniformLocation(program_, "uScreen"), static_cast<float>(screen.x),
                  static_cast<float>(screen.y));
    gl::Uniform1i(gl::GetUniformLocation(program_, "uAtlas"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, atlas_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Replaces the buffer's whole storage, so the vertex count may differ from call to call.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                   vertices.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    gl::drawn();
    gl::BindVertexArray(0);
    // Only blending and the vertex array binding are reset; depth test and culling stay off, so a
    // later pass must enable what it needs.
    gl::Disable(GL_BLEND);
}

}  // namespace lh
