/*
 * Joins a page's canvas to the game: it makes the GL context, opens the view in it and turns
 * browser events into fingers, keys and app events. The free callbacks unpack each event and hand
 * it to the WebFrontend passed as user data, which scales positions to drawing pixels and forwards
 * them to the current world. An ad on the view gets touches, clicks and keys first, and what it
 * takes never reaches the game. While the context is lost, render and present do nothing, though
 * input still flows. open must succeed before frames are drawn, and attach or setWorld decides
 * which world hears the input.
 */
#include "frontend/web_frontend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <cmath>
#include <optional>

#include "engine/world.h"
#include "frontend/gl.h"
#include "platform/input/input.h"

namespace lh {

namespace {

constexpr int kMouseFinger = 0;
enum Phase { kStart = 0, kMove = 1, kEnd = 2, kCancel = 3 };
// Where a cancelled finger is lifted: on no control, so nothing it pressed is clicked.
constexpr glm::vec2 kNowhere{-1.0e6f, -1.0e6f};

WebFrontend& self(void* user) {
    return *static_cast<WebFrontend*>(user);
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    const int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART    ? kStart
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE   ? kMove
                      : type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? kCancel
                                                             : kEnd;
    // The event lists the unmoved fingers too, so only changed points go on: with two fingers down
    // and one sliding, touch is called once.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) self(user).touch(phase, t.identifier, t.targetX, t.targetY);
    }
    return EM_TRUE;  // no synthetic mouse events, no scrolling or zooming of the page
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    const int phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? kStart
                      : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? kMove
                                                           : kEnd;
    // targetX and targetY count from the canvas's corner, as the touch coordinates do, so both
    // paths share one scale.
    self(user).mouse(phase, e->button, e->targetX, e->targetY);
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    self(user).key(e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
    return EM_FALSE;  // the browser keeps its own keys (reload, devtools)
}

EM_BOOL onFocusEvent(int type, const EmscriptenFocusEvent*, void* user) {
    self(user).focusChanged(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    self(user).visibilityChanged(e->hidden != 0);
    return EM_FALSE;
}

// The browser may take the context away (a tab in the background, a GPU reset): the default, a context
// that never comes back, is prevented, and every GL object is made again when it returns.
EM_BOOL onContextLost(int, const void*, void* user) {
    self(user).contextLost();
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* user) {
    self(user).contextRestored();
    return EM_TRUE;
}

}  // namespace

WebFrontend::WebFrontend(FrontendSound* sound, std::string canvas)
    : canvas_(std::move(canvas)), view_(sound) {}

WebFrontend::~WebFrontend() {
    // The callbacks hold a bare pointer to this object, so they go first. The view closes next,
    // while the context that owns its GL objects still exists.
    listen(false);
    view_.close();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Setting a null callback removes the one registered for that event, so the same list of calls
// serves for both hooking up and clearing.
void WebFrontend::listen(bool on) {
    const char* c = canvas_.c_str();
    void* user = on ? this : nullptr;
    emscripten_set_touchstart_callback(c, user, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchmove_callback(c, user, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchend_callback(c, user, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchcancel_callback(c, user, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_mousedown_callback(c, user, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mousemove_callback(c, user, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mouseup_callback(c, user, EM_TRUE, on ? onMouse : nullptr);
    // Keys are taken from the window because a canvas gets key events only while it has the
    // keyboard focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, on ? onKey : nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, on ? onKey : nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, on ? onFocusEvent : nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, on ? onFocusEvent : nullptr);
    emscripten_set_visibilitychange_callback(user, EM_TRUE, on ? onVisibility : nullptr);
    emscripten_set_webglcontextlost_callback(c, user, EM_TRUE, on ? onContextLost : nullptr);
    emscripten_set_webglcontextrestored_callback(c, user, EM_TRUE, on ? onContextRestored : nullptr);
}

bool WebFrontend::open(const std::string& fontPath, std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = false;  // the 3D scene has a depth buffer of its own render target
    attrs.antialias = false;
    attrs.preserveDrawingBuffer = true;  // a still frame is not drawn again: the canvas keeps the last one
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attrs);
    if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "this browser gives the page no WebGL 2";
        return false;
    }
    // The GL functions can be looked up only once a context is current, and the view needs them,
    // hence this order. The callbacks are hooked up last, so a failed open leaves none registered.
    if (!gl::Load(emscripten_webgl_get_proc_address, error)) return false;
    fitCanvas();
    fontPath_ = fontPath;
    if (!view_.open("#version 300 es", fontPath, {}, error)) return false;
    listen(true);
    return true;
}

void WebFrontend::contextLost() {
    lost_ = true;
    // Counted for the page's tests, on a page that has Module.lanehold.
    EM_ASM(if (Module.lanehold) Module.lanehold.contextLosses = (Module.lanehold.contextLosses || 0) + 1);
}

void WebFrontend::contextRestored() {
    emscripten_webgl_make_context_current(context_);
    // The restored context has none of the extensions emscripten enabled on the first one.
    EM_ASM(
        {
            var c = GL.contexts[$0];
            if (c) {
                // GL.initExtensions returns at once for a context marked as done, so the mark is
                // cleared to make it enable the extensions again.
                c.initExtensionsDone = false;
                GL.initExtensions(c);
            }
        },
        context_);
    // The old objects went with the old context: the renderers, their buffers and textures and the font
    // atlas are built again, and the next frame is drawn whole.
    view_.close();
    std::string error;
    if (!view_.open("#version 300 es", fontPath_, {}, error)) {
        const std::string why = "the drawing could not be restored: " + error;
        EM_ASM(
            {
                if (Module.lanehold) Module.lanehold.fail(UTF8ToString($0));
            },
            why.c_str());
        // lost_ stays true here, so render and present keep doing nothing rather than using a view
        // that did not open.
        return;
    }
    lost_ = false;
    view_.redraw();
    EM_ASM(if (Module.lanehold) Module.lanehold.contextRestores = (Module.lanehold.contextRestores || 0) + 1);
}

// Rounds the box to whole drawing pixels, at least 1 each way. A box of 411 by 800 at a ratio of
// 2.625 gives 1078.875 by 2100, so the canvas becomes 1079 by 2100.
void WebFrontend::fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const glm::ivec2 want(std::max(1, static_cast<int>(std::lround(cssW * ratio))),
                          std::max(1, static_cast<int>(std::lround(cssH * ratio))));
    // Taken from the rounded width, so the box's right edge maps exactly to the last pixel
    // column's edge: 1079 / 411 is about 2.6253, not 2.625. It is set before the early return,
    // since the box can change slightly without changing the pixel size.
    pixelsPerCss_ = cssW > 0 ? want.x / cssW : ratio;
    if (want == view_.drawable()) return;
    emscripten_set_canvas_element_size(canvas_.c_str(), want.x, want.y);
    view_.setDrawable(want);
    view_.syncScreen(world_);
    view_.redraw();
}

std::shared_ptr<void> WebFrontend::attach(World& world) {
    world_ = &world;
    // A finger still down from an earlier run is forgotten: its identifier is no longer in the
    // map, so its later moves and its lift are ignored until it touches anew. nextTouchFinger_ is
    // not reset, so the new run's fingers get fresh numbers.
    fingers_.reset();
    touchFingers_.clear();
    mouseDown_ = false;
    return view_.attach(world);
}

void WebFrontend::render(World& world) {
    if (!lost_) view_.render(world);
}

bool WebFrontend::present() {
    return !lost_ && view_.present();
}

void WebFrontend::touch(int phase, long identifier, double cssX, double cssY) {
    const glm::vec2 p(static_cast<float>(cssX * pixelsPerCss_), static_cast<float>(cssY * pixelsPerCss_));
    int finger = 0;
    if (phase == kStart) {
        // Browsers may reuse an identifier after a lift, but finger numbers keep counting.
        // Identifiers 0 and 1 become fingers 1 and 2; if 0 lifts and touches again, it becomes
        // finger 3. A start for an identifier still in the map keeps its number.
        auto [it, fresh] = touchFingers_.emplace(identifier, 0);
        if (fresh) it->second = nextTouchFinger_++;
        finger = it->second;
    } else {
        auto it = touchFingers_.find(identifier);
        if (it == touchFingers_.end()) return;
        finger = it->second;
        // The entry goes before the world and the ad are looked at, so a lift that never reaches
        // the game still clears it.
        if (phase == kEnd || phase == kCancel) touchFingers_.erase(it);
    }
    if (!world_) return;
    // The position is passed only for a real lift; a start, a move or a cancel gives none.
    if (view_.takeForAd(world_, phase == kEnd ? std::optional<glm::vec2>(p) : std::nullopt)) return;
    if (phase == kStart)
        fingers_.down(*world_, finger, p, view_.dp());
    else if (phase == kMove)
        fingers_.move(*world_, finger, p);
    else
        fingers_.up(*world_, finger, phase == kCancel ? kNowhere : p);
}

void WebFrontend::mouse(int phase, int button, double cssX, double cssY) {
    const glm::vec2 p(static_cast<float>(cssX * pixelsPerCss_), static_cast<float>(cssY * pixelsPerCss_));
    // Moves skip this test, because the button field says nothing useful while the mouse merely
    // moves.
    if (phase != kMove && button != 0) return;  // the main button only
    if (phase == kMove && !mouseDown_) return;
    if (phase == kStart && mouseDown_) return;
    if (phase == kEnd && !mouseDown_) return;
    // Updated even when no world is set or an ad takes the event, so the next press or lift is
    // still matched correctly.
    if (phase != kMove) mouseDown_ = phase == kStart;
    if (!world_) return;
    if (view_.takeForAd(world_, phase == kEnd ? std::optional<glm::vec2>(p) : std::nullopt)) return;
    if (phase == kStart)
        fingers_.down(*world_, kMouseFinger, p, view_.dp());
    else if (phase == kMove)
        fingers_.move(*world_, kMouseFinger, p);
    else
        fingers_.up(*world_, kMouseFinger, p);
}

std::string WebFrontend::KeyName(const std::string& domKey) {
    if (domKey == "Escape" || domKey == "GoBack" || domKey == "BrowserBack") return Input::kBackKey;
    // The DOM names the space bar by a single blank, so it gets its name here before the general
    // rule sees it.
    if (domKey == " ") return "SPACE";
    return Input::normalizeKey(domKey);
}

void WebFrontend::key(const std::string& domKey, bool down, bool repeat) {
    // Every keyDown is one press to the game, so held keys must not repeat.
    if (repeat || !world_) return;
    if (view_.takeForAd(world_, std::nullopt)) return;
    fingers_.key(*world_, KeyName(domKey), down);
}

void WebFrontend::focusChanged(bool focused) {
    if (onFocus) onFocus(focused);
}

void WebFrontend::visibilityChanged(bool hidden) {
    if (onPause) onPause(hidden);
    // The redraw makes the first frame after the page is shown again a full one, even if nothing
    // in the game changed.
    if (!hidden) view_.redraw();
}

}  // namespace lh
