// The game in a window: owns the window, the 3D and UI renderers, the font atlas and the mixer, hooks each
// app run's platform services to them (the Screen's size and density, the mixer behind Audio), turns SDL's
// events into Input and app events, draws frames and takes screenshots. The app's main loop drives it.
#pragma once

#include <SDL2/SDL_events.h>

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "frontend/battle_overlay.h"
#include "frontend/ad_view.h"
#include "frontend/canvas2d.h"
#include "frontend/font.h"
#include "frontend/input_bridge.h"
#include "frontend/mixer_audio.h"
#include "frontend/render_target.h"
#include "frontend/scene_gather.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_renderer.h"
#include "frontend/window.h"

namespace lh {

class World;

struct FrontendOptions {
    WindowSettings window;
    std::string fontPath = FontAtlas::kDefaultFont;
    std::filesystem::path cacheDir;  // where the font atlas is kept between starts; empty: baked every start
    bool audio = true;  // false: the mixer stays closed (screenshots)
    GlFlavour gl = GlFlavour::Auto;
};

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

class Frontend {
public:
    explicit Frontend(FrontendOptions options);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Starts SDL video, opens the window and builds everything the renderers need. An audio device that
    // cannot open is not an error: the game plays silent (audioError() says why).
    bool open(std::string& error);

    // Hooks an app run to the window: call after the run's platform services are installed (AppHost's
    // onLaunch, after InstallPlatform). The result holds the run's own Audio service on the mixer; keep it
    // for the run, alongside the platform run.
    std::shared_ptr<void> attach(World& world);

    // Drains SDL's events into `world` (may be null between runs). False once the window was closed.
    bool pumpEvents(World* world);
    // Feeds one event as pumpEvents would (tests push events through SDL instead).
    void handleEvent(const SDL_Event& e, World* world);
    // App events of the window, for the host: focus gained/lost, sent to the background and back.
    std::function<void(bool focused)> onFocus;
    std::function<void(bool paused)> onPause;

    // Draws one frame of `world` into the frame buffer of the window's size; present() shows it. A frame
    // that would draw exactly what the screen shows (a still menu) is neither drawn nor presented, and
    // after kStillFrames such frames waitForNextFrame() idles at kIdleFps, waking at once for any event.
    void render(World& world);
    void present();
    static constexpr int kStillFrames = 30;
    static constexpr int kIdleFps = 10;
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
    Window& window() { return *window_; }
    MixerAudio& mixer() { return mixer_; }
    // Frames a second the loop waits for from the next frame on: 30, 60 or 120 (others read as 60).
    void setFrameCap(int cap) { options_.window.frameCap = cap; }
    int frameCap() const { return options_.window.frameCap; }
    const FontAtlas& font() const { return font_; }
    const BattleOverlay& battle() const { return battle_; }
    const AdView& adView() const { return adView_; }
    const std::string& audioError() const { return audioError_; }
    // Pixels per dp on the current window.
    float dp() const;
    // Keeps the frame rate at the settings' cap; call once per frame after present().
    void waitForNextFrame();

private:
    void syncScreen(World* world);

    FrontendOptions options_;
    bool ownsVideo_ = false;
    std::unique_ptr<Window> window_;
    FontAtlas font_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<RenderTarget> frame_;  // the composed frame at the window's size
    std::unique_ptr<UiRenderer> uiRenderer_;
    MixerAudio mixer_;
    std::string audioError_;
    InputBridge input_;
    BattleOverlay battle_;
    AdView adView_;                // over everything while an ad is on screen
    std::vector<UiVertex> adUi_;
    SceneFrame scene_;
    std::vector<UiVertex> ui_;
    FrameStats stats_;
    uint64_t lastFrameTicks_ = 0;
    uint64_t shownHash_ = 0;  // of what the screen shows; 0 when it must be drawn again
    int stillFrames_ = 0;
    World* scannedWorld_ = nullptr;  // the run whose clip names the Audio service has learnt
    int scannedLoads_ = -1;
};

}  // namespace lh
