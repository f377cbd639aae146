// The game drawn in a GL ES 3.0 context, whichever window system made it (the desktop's SDL window, a page's
// WebGL 2 canvas): the font atlas, the 3D and UI renderers, the battle overlay and the ad view over them; a
// frame that would draw what the screen already shows is skipped; screenshots. It also hooks each app run
// to them: the Screen's size and density, the Audio service on the front end's sound, the battle feed.
// The front end owns the context, says how large its drawable is, feeds it pointer events for the ad view
// and shows what present() leaves in the default framebuffer.
#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/ad_view.h"
#include "frontend/battle_overlay.h"
#include "frontend/canvas2d.h"
#include "frontend/font.h"
#include "frontend/render_target.h"
#include "frontend/scene_gather.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_renderer.h"

namespace lh {

class World;
class FrontendSound;

struct FrameStats {
    int drawCalls = 0;
    size_t instances = 0;
    size_t particles = 0;
    size_t shadows = 0;
    size_t uiVertices = 0;
    int looks = 0;
    int widgets = 0;
    int labels = 0;
    glm::ivec2 sceneSize{0};   // the 3D render target
    glm::ivec2 screenSize{0};  // the window's framebuffer
    bool sceneHidden = false;  // the UI covered the screen, so the 3D pass was left out
    bool unchanged = false;    // the frame equalled the one on the screen: nothing was drawn or presented
};

class GameView {
public:
    // `sound` (may be null: the runs stay silent on the service's own recording backend) must outlive the
    // view.
    explicit GameView(FrontendSound* sound = nullptr) : sound_(sound) {}
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // Builds the font atlas (read from `atlases` when baked there before) and the renderers in the current
    // context; `glslVersion` is its shaders' first line.
    bool open(const std::string& glslVersion, const std::string& fontPath, const AtlasFolders& atlases,
              std::string& error);
    // Drops every GL object: call while the context is still current, before it goes.
    void close();

    // The drawable's size in pixels, as the front end last said; every frame is drawn at it.
    void setDrawable(glm::ivec2 size) { drawable_ = glm::max(size, glm::ivec2(1)); }
    glm::ivec2 drawable() const { return drawable_; }
    // Pixels per dp: the layouts are drawn for the headless phone (its density at its size), scaled as the
    // whole layout is to fit the drawable (short side to short side, long to long), so that a phone turned
    // to landscape keeps its density and a squarer screen's dp shrinks with its layout.
    float dp() const { return DpOf(drawable_); }
    static float DpOf(glm::ivec2 drawable);
    // Tells the world's Screen the drawable's size and density.
    void syncScreen(World* world) const;

    // Hooks an app run to the view: call after the run's platform services are installed. The result holds
    // the run's own Audio service on the sound (when there is one) and its battle feed; keep it for the run.
    std::shared_ptr<void> attach(World& world);

    // A pointer or key event, decoded by the front end: true when the ad view took it (an ad on screen), and
    // it then reaches no game control. `liftAt`: a finger or button lifted there, in drawable pixels.
    bool takeForAd(World* world, std::optional<glm::vec2> liftAt) {
        return adView_.take(world, liftAt, glm::vec2(drawable_), dp());
    }

    // Draws one frame of `world` into the frame buffer at the drawable's size; present() copies it to the
    // default framebuffer. A frame that would draw exactly what the screen shows (a still menu) is neither
    // drawn nor presented (lastFrame().unchanged).
    void render(World& world);
    // False when there was nothing new to show.
    bool present();
    // Frames in a row that changed nothing on the screen.
    int stillFrames() const { return stillFrames_; }
    // The next render() draws whatever it finds, as after the window was uncovered.
    void redraw() { shownHash_ = 0; }
    SceneLighting& lighting() { return sceneRenderer_->lighting; }

    // What render() drew last, RGBA rows from the top.
    bool readPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const;
    bool writePng(const std::string& path, std::string& error) const;

    const FrameStats& lastFrame() const { return stats_; }
    const SceneFrame& lastScene() const { return scene_; }
    const FontAtlas& font() const { return font_; }
    const BattleOverlay& battle() const { return battle_; }
    const AdView& adView() const { return adView_; }

private:
    FrontendSound* sound_ = nullptr;
    glm::ivec2 drawable_{1};
    FontAtlas font_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<RenderTarget> frame_;  // the composed frame at the drawable's size
    std::unique_ptr<UiRenderer> uiRenderer_;
    BattleOverlay battle_;
    AdView adView_;  // over everything while an ad is on screen
    std::vector<UiVertex> adUi_;
    SceneFrame scene_;
    std::vector<UiVertex> ui_;
    FrameStats stats_;
    uint64_t shownHash_ = 0;  // of what the screen shows; 0 when it must be drawn again
    int stillFrames_ = 0;
    World* scannedWorld_ = nullptr;  // the run whose clip names the Audio service has learnt
    int scannedLoads_ = -1;
};

}  // namespace lh
