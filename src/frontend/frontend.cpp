/*
 * Runs the game on an SDL window: opens it together with the view and the mixer, routes events and
 * paces the frames. Events go from pumpEvents() to handleEvent(), which deals with this window's
 * own events on the spot and offers the rest to the ad view before the input bridge. A pass of the
 * loop is pumpEvents(), render(), present(), then waitForNextFrame(), which idles once the view
 * has counted enough unchanged frames. open() has to come first: without a window, render() and
 * present() do nothing.
 */
#include "frontend/frontend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>

#include "engine/world.h"

namespace lh {

namespace {

// What an SDL event is to the ad view: a pointer or key event, lifted at a point or not; nullopt for others.
// A touch also arrives as a synthetic mouse event: its finger event says it.
std::optional<std::optional<glm::vec2>> AdViewEvent(const SDL_Event& e, glm::vec2 drawable,
                                                    glm::vec2 toDrawable) {
    switch (e.type) {
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::optional<glm::vec2>();
            // The mouse is placed in window units and a finger in fractions of the window, so each
            // has its own scale to drawable pixels. With a 400x800 window over 800x1600 pixels, a
            // click at (100, 200) and a finger at (0.25, 0.25) both give (200, 400).
            return std::optional<glm::vec2>(
                glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * toDrawable);
        case SDL_FINGERUP:
            return std::optional<glm::vec2>(glm::vec2(e.tfinger.x, e.tfinger.y) * drawable);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return std::optional<glm::vec2>();
        default:
            return std::nullopt;
    }
}

}  // namespace

Frontend::Frontend(FrontendOptions options) : options_(std::move(options)) {}

Frontend::~Frontend() {
    mixer_.close();
    // GL objects go with the context, which the window owns: the view's first, then the window.
    view_.close();
    window_.reset();
    // Video that was already running when open() was called belongs to someone else and stays up.
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Frontend::open(std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video: ") + SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
    }
    window_ = Window::Open(options_.window, error, options_.gl);
    if (!window_) return false;
    view_.setDrawable(window_->drawableSize());
    if (!view_.open(window_->glslVersion(), options_.fontPath, options_.fontAtlases, error)) return false;
    // A failure leaves the mixer silent: the Audio service still keeps time on it and the game plays on.
    if (options_.audio) mixer_.open(audioError_);
    // The first waitForNextFrame() measures from here; from 0 it would take the first frame for a
    // very late one.
    lastFrameTicks_ = SDL_GetPerformanceCounter();
    return true;
}

float Frontend::dp() const {
    return window_ ? GameView::DpOf(window_->drawableSize()) : 1.0f;
}

void Frontend::syncScreen(World* world) {
    if (!window_) return;
    view_.setDrawable(window_->drawableSize());
    view_.syncScreen(world);
}

std::shared_ptr<void> Frontend::attach(World& world) {
    syncScreen(&world);
    input_.reset();
    return view_.attach(world);
}

void Frontend::handleEvent(const SDL_Event& e, World* world) {
    if (e.type == SDL_WINDOWEVENT && window_ && e.window.windowID == window_->id()) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                syncScreen(world);
                redraw();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The picture itself has not changed, so without this the view would skip the
                // frame and leave the uncovered window unpainted.
                redraw();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (onFocus) onFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (onFocus) onFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (onPause) onPause(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                if (onPause) onPause(false);
                break;
            default:
                break;
        }
        return;
    }
    if (e.type == SDL_APP_WILLENTERBACKGROUND && onPause) onPause(true);
    if (e.type == SDL_APP_DIDENTERFOREGROUND && onPause) onPause(false);
    if (!window_) return;
    InputBridge::Geometry g;
    g.drawable = glm::vec2(window_->drawableSize());
    g.window = glm::vec2(window_->size());
    g.dp = dp();
    view_.setDrawable(window_->drawableSize());
    // A window side of 0 counts as 1, which keeps the scale finite. An event the ad view takes
    // stops here and never reaches the input bridge.
    if (auto ad = AdViewEvent(e, g.drawable, g.drawable / glm::max(g.window, glm::vec2(1.0f)));
        ad && view_.takeForAd(world, *ad))
        return;
    input_.handle(e, world, g);
}

// A quit or close does not cut the loop short: the events queued behind it are still handled
// before false is returned.
bool Frontend::pumpEvents(World* world) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && window_ &&
            e.window.windowID == window_->id())
            open = false;
        handleEvent(e, world);
    }
    return open;
}

void Frontend::render(World& world) {
    if (!window_) return;
    view_.setDrawable(window_->drawableSize());
    view_.render(world);
}

void Frontend::present() {
    if (!window_) return;
    // The buffers are swapped only when the view copied a new frame; otherwise the window keeps
    // the picture it has.
    if (view_.present()) window_->swap();
}

// Works in performance-counter ticks from lastFrameTicks_, the moment the current frame counts
// from. At a cap of 60 a frame is due about 16.7 ms after it; the idle rate of 10 makes that 100
// ms.
void Frontend::waitForNextFrame() {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const bool idle = stillFrames() >= kStillFrames;
    const int fps = idle ? kIdleFps : Window::validFrameCap(options_.window.frameCap);
    const uint64_t budget = freq / static_cast<uint64_t>(fps);
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t due = lastFrameTicks_ + budget;
    if (idle && now < due) {
        // A still screen waits for the next event, or the idle frame, whichever comes first.
        uint64_t ms = (due - now) * 1000 / freq;
        // With a null event SDL leaves the one that woke it in the queue, for the next
        // pumpEvents() to handle.
        if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        lastFrameTicks_ = SDL_GetPerformanceCounter();
        return;
    }
    if (now < due) {
        uint64_t ms = (due - now) * 1000 / freq;
        // SDL_Delay may oversleep, so it stops a millisecond or more short and the loop below
        // spins out the rest: with 9.4 ms left it sleeps 8 and spins about 1.4.
        if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
        while (SDL_GetPerformanceCounter() < due) {
        }
        // The next frame counts from due, not from now, so small delays do not add up. At 60, a
        // frame ending at 20 ms still counts from 16.7; one ending at 40 ms is past 33.3, a whole
        // budget late, and counts from 40.
        now = SDL_GetPerformanceCounter();
    }
    // A frame that ran long does not make the next ones rush to catch up.
    lastFrameTicks_ = now > due + budget ? now : std::max(due, lastFrameTicks_);
}

}  // namespace lh
