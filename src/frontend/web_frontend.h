// The game in a browser page (the browser build only): a WebGL 2 context on the page's canvas, sized to the
// canvas's box on the page times its devicePixelRatio, the game's view in it, and the page's events turned
// into Input and app events through emscripten's html5 API: touches (several fingers), the mouse as one
// more finger, keys without repeats (Escape and the browser's back key as the back key), visibilitychange
// as the app's pause and blur/focus as its focus, touchcancel as a finger lifted on nothing, a lost WebGL
// context kept and rebuilt when it is restored. The page's main loop drives it, one frame per animation
// frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "frontend/finger_input.h"
#include "frontend/game_view.h"

namespace lh {

class World;
class FrontendSound;

class WebFrontend {
public:
    // `sound` may be null (the runs play silent); it must outlive the front end.
    explicit WebFrontend(FrontendSound* sound, std::string canvas = "#canvas");
    ~WebFrontend();
    WebFrontend(const WebFrontend&) = delete;
    WebFrontend& operator=(const WebFrontend&) = delete;

    // Makes the WebGL 2 context, the view and the event callbacks. False with a message when the page has
    // no WebGL 2.
    bool open(const std::string& fontPath, std::string& error);

    // Hooks an app run to the page (AppHost's onLaunch, after InstallPlatform); keep the result for the run.
    std::shared_ptr<void> attach(World& world);
    // Where the page's input goes from now on; null between app runs drops it.
    void setWorld(World* world) { world_ = world; }
    // App events of the page, for the host: focus gained/lost, hidden and shown again.
    std::function<void(bool focused)> onFocus;
    std::function<void(bool paused)> onPause;

    // Sizes the canvas's drawing buffer to its box on the page times the devicePixelRatio; a change tells the
    // world's Screen and draws the next frame whole. Call once per frame, before render().
    void fitCanvas();
    void render(World& world);
    // Copies the frame to the canvas; false when nothing new was drawn (or the context is lost).
    bool present();

    // The Input name of a DOM KeyboardEvent.key: "ESCAPE" for Escape and the browser's back keys, a letter
    // or digit in capitals, "SPACE" for the space bar, other names in capitals ("ENTER").
    static std::string KeyName(const std::string& domKey);

    GameView& view() { return view_; }
    // Drawable pixels per CSS pixel of the canvas's box: what turns the page's coordinates into the game's.
    double pixelsPerCss() const { return pixelsPerCss_; }

    // ---- called from the page's event callbacks ----
    // phase: 0 start, 1 move, 2 end, 3 cancel (the finger is lifted without pressing what it is on)
    void touch(int phase, long identifier, double cssX, double cssY);
    void mouse(int phase, int button, double cssX, double cssY);
    void key(const std::string& domKey, bool down, bool repeat);
    void focusChanged(bool focused);
    void visibilityChanged(bool hidden);
    // The WebGL context went away (nothing is drawn meanwhile) and came back (every GL object made again).
    void contextLost();
    void contextRestored();

private:
    // Sets every event callback of the page to this front end, or clears them all.
    void listen(bool on);

    std::string canvas_;
    GameView view_;
    FingerInput fingers_;
    std::map<long, int> touchFingers_;  // the page's touch identifier -> its finger number
    int nextTouchFinger_ = 1;           // finger 0 is the mouse
    bool mouseDown_ = false;
    World* world_ = nullptr;
    int context_ = 0;
    std::string fontPath_;
    bool lost_ = false;
    double pixelsPerCss_ = 1.0;
};

}  // namespace lh
