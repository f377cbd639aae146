// The game's renderers on WebGL 2 in a page: the same GL ES 3.0 shaders, render target and font atlas as
// the desktop, on a canvas context made through emscripten's html5 API. It draws one frame: the 3D pass
// with a row of boxes and a shadow, then a UI plate with a label, and leaves window.laneholdRender:
// {ok, error, renderer, sceneChanged (share of pixels the boxes changed), shadowed (share the shadow
// darkened), plate ([r,g,b] at the plate's centre), glyphPixels (dark pixels inside the label)} for the
// browser test, which also screenshots it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "frontend/canvas2d.h"
#include "frontend/font.h"
#include "frontend/gl.h"
#include "frontend/scene_gather.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_renderer.h"

namespace {

constexpr int kWidth = 390, kHeight = 844;
constexpr glm::vec4 kPlate{0.95f, 0.78f, 0.25f, 1.0f};
constexpr glm::vec4 kPlateRect{45, 600, 300, 120};  // x, y, w, h from the top

void report(bool ok, const std::string& error, const std::string& renderer, double changed, double shadowed,
            const uint8_t* plate, int glyphPixels) {
    const int r = plate ? plate[0] : -1, g = plate ? plate[1] : -1, b = plate ? plate[2] : -1;
    // Field by field: a comma inside EM_ASM's braces would split the macro's arguments.
    EM_ASM(
        {
            var r = window.laneholdRender = new Object();
            r.ok = !!$0;
            r.error = UTF8ToString($1);
            r.renderer = UTF8ToString($2);
            r.sceneChanged = $3;
            r.plate = new Array();
            if ($4 >= 0) r.plate.push($4);
            if ($5 >= 0) r.plate.push($5);
            if ($6 >= 0) r.plate.push($6);
            r.glyphPixels = $7;
            r.shadowed = $8;
        },
        ok, error.c_str(), renderer.c_str(), changed, r, g, b, glyphPixels, shadowed);
}

std::vector<uint8_t> readBack() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    lh::gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    lh::gl::ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;  // rows from the bottom
}

const uint8_t* pixelAt(const std::vector<uint8_t>& rgba, int x, int yFromTop) {
    return &rgba[(static_cast<size_t>(kHeight - 1 - yFromTop) * kWidth + x) * 4];
}

lh::SceneFrame boxes(bool withBoxes) {
    lh::SceneFrame f;
    f.sceneCamera = true;
    // The game's world is left-handed (z runs away from the camera): the view mirrors z, as the game's own.
    f.cameraPosition = {0, 12, -14};
    const glm::quat turn = glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0));
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), f.cameraPosition) * glm::mat4_cast(turn);
    f.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    f.cameraRight = turn * glm::vec3(1, 0, 0);
    f.cameraUp = turn * glm::vec3(0, 1, 0);
    f.projection = glm::perspective(glm::radians(50.0f), float(kWidth) / float(kHeight), 0.1f, 100.0f);
    if (withBoxes) {
        for (int i = 0; i < 5; ++i) {
            lh::MeshInstance box;
            box.model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(-4.0f + 2.0f * i, 1, 0)),
                                   glm::vec3(1.5f));
            box.color = {0.8f, 0.2f + 0.15f * i, 0.2f, 1.0f};
            f.opaque[i % lh::kMeshKinds].push_back(box);
        }
    }
    f.shadows.push_back({0, 0, 3, 0.5f});
    return f;
}

}  // namespace

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.antialias = false;
    attrs.preserveDrawingBuffer = true;  // the test reads the canvas after the frame
    emscripten_set_canvas_element_size("#canvas", kWidth, kHeight);
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        report(false, "no WebGL 2 context", "", 0, 0, nullptr, 0);
        return 0;
    }
    std::string error;
    if (!lh::gl::Load(emscripten_webgl_get_proc_address, error)) {
        report(false, error, "", 0, 0, nullptr, 0);
        return 0;
    }
    const std::string renderer = reinterpret_cast<const char*>(lh::gl::GetString(GL_RENDERER));
    const std::string version = "#version 300 es";

    lh::FontAtlas font;
    lh::SceneRenderer scene;
    lh::UiRenderer ui;
    if (!font.build("/fonts/DejaVuSans.ttf", error) || !scene.init(version, error) ||
        !ui.init(version, font, error)) {
        report(false, error, renderer, 0, 0, nullptr, 0);
        return 0;
    }

    // The 3D pass alone, with the shadow only and with the boxes too: what the boxes changed is what the
    // mesh pass drew; what differs from the sky in the first is the shadow.
    auto draw = [&](bool withBoxes) {
        scene.render(boxes(withBoxes), {kWidth, kHeight});
        scene.present(0, {kWidth, kHeight});
        return readBack();
    };
    const std::vector<uint8_t> empty = draw(false);
    const std::vector<uint8_t> full = draw(true);
    size_t changed = 0, shadowed = 0;
    for (size_t i = 0; i < empty.size(); i += 4) {
        if (empty[i] != full[i] || empty[i + 1] != full[i + 1] || empty[i + 2] != full[i + 2]) ++changed;
        if (empty[i] + 8 < empty[0] && empty[i + 2] + 8 < empty[2])
            ++shadowed;  // darker than the corner's sky
    }

    // The UI over it: a plate and a dark label laid glyph by glyph.
    std::vector<lh::UiVertex> vertices;
    lh::Canvas2D canvas(vertices, font.solidUv());
    canvas.fillRoundRect(kPlateRect, 16, kPlate);
    const float px = 48, scale = px / font.bakePx();
    glm::vec2 pen{kPlateRect.x + 24, kPlateRect.y + 24 + font.ascent(px)};
    for (char c : std::string("Lanehold")) {
        const lh::GlyphInfo& g = font.glyph(static_cast<unsigned char>(c));
        if (g.size.x > 0)
            canvas.glyph({pen + g.offset * scale, g.size * scale}, g.uv, {0.1f, 0.1f, 0.15f, 1.0f},
                         lh::FontAtlas::kEdge, 0);
        pen.x += g.advance * scale;
    }
    ui.draw(vertices, 0, {kWidth, kHeight});
    const std::vector<uint8_t> frame = readBack();
    const GLenum glError = lh::gl::GetError();

    int glyphPixels = 0;
    for (int y = int(kPlateRect.y) + 20; y < int(kPlateRect.y) + 90; ++y)
        for (int x = int(kPlateRect.x) + 20; x < int(pen.x); ++x)
            if (pixelAt(frame, x, y)[0] < 80) ++glyphPixels;
    const uint8_t* plate =
        pixelAt(frame, int(kPlateRect.x + kPlateRect.z - 20), int(kPlateRect.y + kPlateRect.w - 15));
    report(glError == GL_NO_ERROR, glError == GL_NO_ERROR ? "" : "GL error " + std::to_string(glError),
           renderer, double(changed) / double(kWidth * kHeight), double(shadowed) / double(kWidth * kHeight),
           plate, glyphPixels);
    return 0;
}
