// The game in a window: owns the SDL window, the game's view in its context (GameView: the renderers, the
// font atlas, the ad view) and the mixer behind the view's sound, turns SDL's events into Input and app
// events, presents frames and keeps the frame rate. The app's main loop drives it.
#pragma once

#include <SDL2/SDL_events.h>

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "frontend/game_view.h"
#include "frontend/input_bridge.h"
#include "frontend/mixer_audio.h"
#include "frontend/window.h"

namespace lh {

class World;

struct FrontendOptions {
    WindowSettings window;
    std::string fontPath = FontAtlas::kDefaultFont;
    AtlasFolders fontAtlases;  // where the font atlas was baked before; none: baked every start
    bool audio = true;         // false: the mixer stays closed (screenshots)
    GlFlavour gl = GlFlavour::Auto;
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
    GameView& view() { return view_; }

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
    int stillFrames() const { return view_.stillFrames(); }
    // The next render() draws whatever it finds, as after the window was uncovered.
    void redraw() { view_.redraw(); }
    SceneLighting& lighting() { return view_.lighting(); }

    // What render() drew last, RGBA rows from the top.
    bool readPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
        return window_ && view_.readPixels(rgba, size);
    }
    bool writePng(const std::string& path, std::string& error) const { return view_.writePng(path, error); }

    const FrameStats& lastFrame() const { return view_.lastFrame(); }
    const SceneFrame& lastScene() const { return view_.lastScene(); }
    Window& window() { return *window_; }
    MixerAudio& mixer() { return mixer_; }
    // Frames a second the loop waits for from the next frame on: 30, 60 or 120 (others read as 60).
    void setFrameCap(int cap) { options_.window.frameCap = cap; }
    int frameCap() const { return options_.window.frameCap; }
    const FontAtlas& font() const { return view_.font(); }
    const BattleOverlay& battle() const { return view_.battle(); }
    const AdView& adView() const { return view_.adView(); }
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
    MixerAudio mixer_;  // before the view, which plays on it
    GameView view_{&mixer_};
    std::string audioError_;
    InputBridge input_;
    uint64_t lastFrameTicks_ = 0;
};

}  // namespace lh
