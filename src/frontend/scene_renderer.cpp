/*
 * Draws a gathered SceneFrame into an offscreen target with instanced draw calls. init() must
 * succeed first, as it builds the three programs, the static meshes and the per-frame buffers that
 * render() fills. render() puts all mesh instances into one buffer, then draws opaque bodies,
 * shadows, fading bodies and particles in that order, so that blended things land on what is
 * already there. A cursor counted in instances ties the upload order to the draw order, and the
 * two must change together.
 */
#include "frontend/scene_renderer.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/meshes.h"

namespace lh {

namespace {

// The model matrix comes in as four column attributes, 1 to 4, with the colour at 5;
// bindInstances() has to feed the same locations.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 iM0;
layout(location = 2) in vec4 iM1;
layout(location = 3) in vec4 iM2;
layout(location = 4) in vec4 iM3;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";

// Facet normals from the screen-space slope of the surface: flat low-poly shading that stays right under
// any scale, with no normals in the meshes. The normal is turned to face the eye.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 c = vColor.rgb * (ambient + uLightColor * diffuse);
    fragColor = vec4(min(c, vec3(1.0)), vColor.a);
}
)";

// Lays the quad flat in the ground plane: iBlob holds x, z, radius and opacity. For a blob at x =
// 3 with radius 2, a corner at aPos.x = 0.5 lands at 3 + 0.5 * 2 * 2 = 5, one radius out. The
// height of 0.03 keeps the blob from fighting for depth with a surface at y = 0.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 iBlob;
uniform mat4 uViewProj;
out vec2 vUv;
out float vAlpha;
void main() {
    vUv = aPos.xy * 2.0;
    vAlpha = iBlob.w;
    vec3 w = vec3(iBlob.x + aPos.x * 2.0 * iBlob.z, 0.03, iBlob.y + aPos.y * 2.0 * iBlob.z);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// The blob is at its darkest, 0.42 of its opacity, out to 0.35 of the radius and has faded to
// nothing at the full radius, so the square's corners never show.
const char* kShadowFs = R"(
in vec2 vUv;
in float vAlpha;
out vec4 fragColor;
void main() {
    float d = length(vUv);
    float a = vAlpha * 0.42 * (1.0 - smoothstep(0.35, 1.0, d));
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// For a streak, the cross product of up and right is the view axis, and a width direction at right
// angles to both it and the trail keeps the quad turned to the camera. A trail pointing straight
// along the view axis makes that product vanish, so uRight steps in rather than dividing by almost
// zero.
const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iTrail;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aPos.xy * 2.0;
    vColor = iColor;
    vec3 w;
    float trail = length(iTrail.xyz);
    if (trail > 0.0) {
        // A streak: the quad's long side runs from the particle back along its trail, facing the camera.
        vec3 along = iTrail.xyz / trail;
        vec3 across = cross(along, cross(uUp, uRight));
        float l = length(across);
        across = l > 1e-4 ? across / l : uRight;
        w = iPosSize.xyz + across * (aPos.x * iPosSize.w) + iTrail.xyz * (0.5 - aPos.y) + along * (aPos.y * iPosSize.w);
    } else {
        w = iPosSize.xyz + (uRight * aPos.x + uUp * aPos.y) * iPosSize.w;
    }
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// The colour is scaled by 1.2 in the middle, 1.0 halfway out and 0.8 at the rim, then capped at
// white; the alpha reaches zero at the rim, which rounds off the square.
const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUv);
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, d));
    fragColor = vec4(min(vColor.rgb * (1.2 - 0.4 * d), vec3(1.0)), a);
}
)";

// Fills one vertex array with positions at attribute 0, which advances per vertex, and leaves
// attributes 1 and up to the instance data. The indices are 16 bits wide, matching
// GL_UNSIGNED_SHORT in the draw calls, so a mesh can address at most 65536 vertices.
void uploadMesh(const MeshData& m, GLuint& vao, GLuint& vbo, GLuint& ebo, GLsizei& count) {
    gl::GenVertexArrays(1, &vao);
    gl::BindVertexArray(vao);
    gl::GenBuffers(1, &vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.positions.size() * sizeof(glm::vec3)),
                   m.positions.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    gl::GenBuffers(1, &ebo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint16_t)),
                   m.indices.data(), GL_STATIC_DRAW);
    count = static_cast<GLsizei>(m.indices.size());
    // The vertex array remembers its element buffer, so it is unbound first; unbinding the element
    // buffer before it would erase that link.
    gl::BindVertexArray(0);
}

// With a buffer bound, GL takes the attribute pointer argument as a byte offset into that buffer.
const void* at(GLsizeiptr offset) {
    return reinterpret_cast<const void*>(offset);
}

// The uniform goes to the program in use, so UseProgram() with the same program has to come first.
void setViewProj(GLuint program, const glm::mat4& vp) {
    gl::UniformMatrix4fv(gl::GetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    // Without a context (a failed start) there is nothing to free.
    if (!gl::DeleteProgram || !meshProgram_) return;
    // After an init() that stopped halfway some names are still 0, which the GL delete calls
    // ignore. The four meshes are written out by hand and must keep step with kMeshKinds. target_
    // frees itself afterwards, so the context has to outlive the whole object.
    for (Mesh* m : {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &quad_}) {
        gl::DeleteVertexArrays(1, &m->vao);
        gl::DeleteBuffers(1, &m->vbo);
        gl::DeleteBuffers(1, &m->ebo);
    }
    GLuint buffers[3] = {instanceVbo_, shadowVbo_, particleVbo_};
    gl::DeleteBuffers(3, buffers);
    for (GLuint p : {meshProgram_, shadowProgram_, particleProgram_}) gl::DeleteProgram(p);
}

bool SceneRenderer::init(const std::string& version, std::string& error) {
    meshProgram_ = gl::BuildProgram(version, kMeshVs, kMeshFs, error);
    if (!meshProgram_) return false;
    shadowProgram_ = gl::BuildProgram(version, kShadowVs, kShadowFs, error);
    if (!shadowProgram_) return false;
    particleProgram_ = gl::BuildProgram(version, kParticleVs, kParticleFs, error);
    if (!particleProgram_) return false;
    // GatherScene() files instances under the numeric value of LookShape, so the order here must
    // follow that enum, or bodies would be drawn with the wrong mesh.
    const LookShape kinds[kMeshKinds] = {LookShape::Box, LookShape::Sphere, LookShape::Cylinder,
                                         LookShape::Cone};
    for (int i = 0; i < kMeshKinds; ++i)
        uploadMesh(BuildUnitMesh(kinds[i]), meshes_[i].vao, meshes_[i].vbo, meshes_[i].ebo,
                   meshes_[i].indices);
    uploadMesh(BuildUnitQuad(), quad_.vao, quad_.vbo, quad_.ebo, quad_.indices);
    gl::GenBuffers(1, &instanceVbo_);
    gl::GenBuffers(1, &shadowVbo_);
    gl::GenBuffers(1, &particleVbo_);
    return true;
}

// Points the bound vertex array at the instance that starts `offset` bytes into the shared buffer;
// the draw call takes no first instance, so each list needs this before it is drawn. An instance
// is 80 bytes: for the eleventh, offset 800, the matrix columns start at 800, 816, 832 and 848 and
// the colour at 864. The divisor of 1 moves each attribute on once per instance instead of once
// per vertex.
void SceneRenderer::bindInstances(GLsizeiptr offset) {
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(MeshInstance);
    for (GLuint i = 0; i < 4; ++i) {
        gl::EnableVertexAttribArray(1 + i);
        gl::VertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                at(offset + static_cast<GLsizeiptr>(i * sizeof(glm::vec4))));
        gl::VertexAttribDivisor(1 + i, 1);
    }
    gl::EnableVertexAttribArray(5);
    gl::VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                            at(offset + static_cast<GLsizeiptr>(sizeof(glm::mat4))));
    gl::VertexAttribDivisor(5, 1);
}

void SceneRenderer::uploadInstances(const SceneFrame& f) {
    // Every mesh instance of the frame in one buffer, each list written straight from the frame: opaque
    // lists, then fading ones. The buffer keeps its size between frames and grows with the crowd; its
    // storage is let go each frame, so that the writes never wait for the frame before.
    size_t total = 0;
    for (const auto& l : f.opaque) total += l.size();
    for (const auto& l : f.faded) total += l.size();
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Never shrinks: 50 instances reserve 64, a later 200 reserve 200, and a following 90 keep
    // 200. Since it is at least `total`, the writes below cannot run past the end.
    instanceCapacity_ = std::max({instanceCapacity_, total, size_t{64}});
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)),
                   nullptr, GL_STREAM_DRAW);
    GLsizeiptr offset = 0;
    auto write = [&](const std::vector<MeshInstance>& l) {
        if (l.empty()) return;
        const auto bytes = static_cast<GLsizeiptr>(l.size() * sizeof(MeshInstance));
        gl::BufferSubData(GL_ARRAY_BUFFER, offset, bytes, l.data());
        offset += bytes;
    };
    // drawMeshes() walks the lists in this same order, opaque before faded and by kind within
    // each.
    for (const auto& l : f.opaque) write(l);
    for (const auto& l : f.faded) write(l);
}

// `cursor` is the index of the next undrawn instance and carries over between calls. With opaque
// lists of 10, 0, 5 and 0, boxes start at 0, cylinders at 10, and the cursor ends at 15, where the
// first faded list begins. An empty list is skipped here as in the upload, so neither side moves.
void SceneRenderer::drawMeshes(const std::array<std::vector<MeshInstance>, kMeshKinds>& lists,
                               size_t& cursor) {
    for (int k = 0; k < kMeshKinds; ++k) {
        const auto& list = lists[static_cast<size_t>(k)];
        if (list.empty()) continue;
        gl::BindVertexArray(meshes_[k].vao);
        bindInstances(static_cast<GLsizeiptr>(cursor * sizeof(MeshInstance)));
        gl::DrawElementsInstanced(GL_TRIANGLES, meshes_[k].indices, GL_UNSIGNED_SHORT, nullptr,
                                  static_cast<GLsizei>(list.size()));
        gl::drawn();
        cursor += list.size();
    }
}

void SceneRenderer::render(const SceneFrame& f, glm::ivec2 size) {
    size = glm::max(size, glm::ivec2(1));
    // A refused target has no framebuffer left, so present() copies nothing either.
    if (!target_.ensure(size, true)) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, target_.fbo());
    gl::Viewport(0, 0, size.x, size.y);
    gl::ClearColor(lighting.clearColor.r, lighting.clearColor.g, lighting.clearColor.b,
                   lighting.clearColor.a);
    // Clearing obeys the depth mask, so with writes off the old depth would stay.
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    // The camera's view holds a mirror (a left-handed world), which turns outward faces clockwise on screen.
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::FrontFace(GL_CW);
    gl::Disable(GL_BLEND);

    const glm::mat4 vp = f.projection * f.view;
    uploadInstances(f);

    gl::UseProgram(meshProgram_);
    setViewProj(meshProgram_, vp);
    gl::Uniform3f(gl::GetUniformLocation(meshProgram_, "uEye"), f.cameraPosition.x, f.cameraPosition.y,
                  f.cameraPosition.z);
    const SceneLighting& L = lighting;
    // The shader takes a unit vector for its diffuse term, while `lighting` is public and may hold
    // any length; it must not be zero.
    glm::vec3 dir = glm::normalize(L.lightDirection);
    gl::Uniform3f(gl::GetUniformLocation(meshProgram_, "uLightDir"), dir.x, dir.y, dir.z);
    gl::Uniform3f(gl::GetUniformLocation(meshProgram_, "uLightColor"), L.lightColor.r, L.lightColor.g,
                  L.lightColor.b);
    gl::Uniform3f(gl::GetUniformLocation(meshProgram_, "uSky"), L.skyAmbient.r, L.skyAmbient.g,
                  L.skyAmbient.b);
    gl::Uniform3f(gl::GetUniformLocation(meshProgram_, "uGround"), L.groundAmbient.r, L.groundAmbient.g,
                  L.groundAmbient.b);
    size_t cursor = 0;
    drawMeshes(f.opaque, cursor);

    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Disable(GL_CULL_FACE);
    if (!f.shadows.empty()) {
        // Blobs are hidden by bodies in front of them but leave no depth, so they cannot hide the
        // fading figures and particles drawn later.
        gl::DepthMask(GL_FALSE);
        gl::UseProgram(shadowProgram_);
        setViewProj(shadowProgram_, vp);
        gl::BindVertexArray(quad_.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.shadows.size() * sizeof(glm::vec4)),
                       f.shadows.data(), GL_STREAM_DRAW);
        // Shadows and particles share the quad's vertex array and both use attribute 1, from
        // different buffers, so each pass has to point it anew every frame.
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
        gl::VertexAttribDivisor(1, 1);
        gl::DisableVertexAttribArray(2);  // left on by the particles' pass
        gl::DisableVertexAttribArray(3);
        gl::DrawElementsInstanced(GL_TRIANGLES, quad_.indices, GL_UNSIGNED_SHORT, nullptr,
                                  static_cast<GLsizei>(f.shadows.size()));
        gl::drawn();
    }

    // Fading figures keep writing depth, so a dying body does not show its own far side through itself.
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    // The light and camera uniforms set for the opaque pass are kept in the program and still hold
    // here.
    gl::UseProgram(meshProgram_);
    drawMeshes(f.faded, cursor);

    if (!f.particles.empty()) {
        gl::Disable(GL_CULL_FACE);
        // Particles test depth but do not write it; otherwise the clear corners of one quad would
        // cut holes in those drawn behind it later.
        gl::DepthMask(GL_FALSE);
        gl::UseProgram(particleProgram_);
        setViewProj(particleProgram_, vp);
        gl::Uniform3f(gl::GetUniformLocation(particleProgram_, "uRight"), f.cameraRight.x, f.cameraRight.y,
                      f.cameraRight.z);
        gl::Uniform3f(gl::GetUniformLocation(particleProgram_, "uUp"), f.cameraUp.x, f.cameraUp.y,
                      f.cameraUp.z);
        gl::BindVertexArray(quad_.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        gl::BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(f.particles.size() * sizeof(ParticleInstance)),
                       f.particles.data(), GL_STREAM_DRAW);
        // Position with size, colour and trail sit at bytes 0, 16 and 32 of each 48-byte instance
        // and go to locations 1 to 3, so the struct's field order is part of the shader's
        // contract.
        for (GLuint i = 0; i < 3; ++i) {
            gl::EnableVertexAttribArray(1 + i);
            gl::VertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                                    at(static_cast<GLsizeiptr>(i * sizeof(glm::vec4))));
            gl::VertexAttribDivisor(1 + i, 1);
        }
        gl::DrawElementsInstanced(GL_TRIANGLES, quad_.indices, GL_UNSIGNED_SHORT, nullptr,
                                  static_cast<GLsizei>(f.particles.size()));
        gl::drawn();
    }
    // Puts the switches back for whatever draws next. The target's framebuffer and viewport stay
    // set; present() binds framebuffer 0 again, but the viewport is left to the caller.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(0);
}

}  // namespace lh
