/*
 * Creates the SDL window together with its GL context and wraps the calls on them. Open settles
 * which kind of context to try, makes a window and context for each attempt until one works, then
 * loads the GL functions and sets vsync. A Window that Open returns therefore has both handles,
 * and the other methods use them without checking.
 */
#include "frontend/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/gl.h"

namespace lh {

namespace {

void contextAttributes(bool es) {
    // These attributes are global to SDL and are read when the window and the context are made, so
    // they must be set before both. The reset keeps settings from an earlier attempt out of this
    // one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The 3D scene has a depth buffer of its own render target; the window needs none.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

GlFlavour fromEnvironment(GlFlavour asked) {
    const char* env = std::getenv("LANEHOLD_GL");
    // A flavour named by the caller wins over the environment, and an unknown value counts as
    // Auto.
    if (asked != GlFlavour::Auto || !env) return asked;
    if (std::strcmp(env, "es") == 0) return GlFlavour::Es;
    if (std::strcmp(env, "core") == 0) return GlFlavour::Core;
    return GlFlavour::Auto;
}

}  // namespace

int Window::validFrameCap(int fps) {
    // Any other number becomes 60: 144 gives 60, and so does 0.
    return fps == 30 || fps == 60 || fps == 120 ? fps : 60;
}

std::unique_ptr<Window> Window::Open(const WindowSettings& s, std::string& error, GlFlavour flavour) {
    flavour = fromEnvironment(flavour);
    int w = s.width > 0 ? s.width : 540, h = s.height > 0 ? s.height : 1170;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<Window> win(new Window());
    std::string reasons;
    // ES comes first, so Auto falls back to desktop core only when ES fails; a forced flavour
    // skips the other pass.
    for (bool es : {true, false}) {
        if ((flavour == GlFlavour::Es && !es) || (flavour == GlFlavour::Core && es)) continue;
        contextAttributes(es);
        // The pixel format is chosen with the window, so each attempt gets a window of its own.
        SDL_Window* sw =
            SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!sw) {
            reasons += std::string(reasons.empty() ? "" : "; ") + "window: " + SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(sw);
        if (!ctx) {
            reasons += std::string(reasons.empty() ? "" : "; ") +
                       (es ? "OpenGL ES 3.0: " : "OpenGL 3.3 core: ") + SDL_GetError();
            SDL_DestroyWindow(sw);
            continue;
        }
        // The handles are stored only when both exist, so a null window_ after the loop means that
        // every attempt failed. reasons then holds one entry per failure, joined by semicolons.
        win->window_ = sw;
        win->context_ = ctx;
        win->es_ = es;
        win->glsl_ = es ? "#version 300 es" : "#version 330 core";
        break;
    }
    if (!win->window_) {
        error = "no OpenGL context (" + reasons + ")";
        return nullptr;
    }
    std::string loadError;
    // On failure the early return destroys win, whose destructor frees the context and the window.
    if (!gl::Load(SDL_GL_GetProcAddress, loadError)) {
        error = loadError;
        return nullptr;
    }
    auto str = [](GLenum e) {
        const GLubyte* p = gl::GetString(e);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string("?");
    };
    win->description_ = str(GL_VERSION) + " on " + str(GL_RENDERER);
    win->setVsync(s.vsync);
    return win;
}

Window::~Window() {
    // The context goes before the window it was made for. Both tests matter because Open also
    // drops a Window that never got either.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

uint32_t Window::id() const {
    return SDL_GetWindowID(window_);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Falls back to the window's own size when SDL reports no drawable area. The result is at
    // least 1 by 1, so callers can divide by it.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    return glm::ivec2(std::max(w, 1), std::max(h, 1));
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return glm::ivec2(std::max(w, 1), std::max(h, 1));
}

void Window::resize(int width, int height) {
    if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

void Window::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::setVsync(bool on) {
    // Adaptive sync first where it exists; a driver without swap control just runs free under the frame cap.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

bool HeadlessVideoDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL gives a null name while its video subsystem is not up, which reads as not headless.
    return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

}  // namespace lh
