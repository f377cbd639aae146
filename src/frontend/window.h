// The game's window and its OpenGL context (SDL2): portrait 540x1170 by default, resizable, high-DPI aware,
// optionally fullscreen, with vsync and a frame cap. The context is OpenGL ES 3.0 where the driver offers
// one, else desktop 3.3 core; LANEHOLD_GL=es or =core forces either. SDL_VIDEODRIVER=offscreen gives a
// context with no display at all (Mesa EGL), which is how tests and screenshots render.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace lh {

struct WindowSettings {
    int width = 540;
    int height = 1170;
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;  // frames per second: 30, 60 or 120; others read as 60
    bool hidden = false;
    std::string title = "Lanehold";
};

enum class GlFlavour { Auto, Es, Core };

class Window {
public:
    // SDL's video subsystem must be up. nullptr and a message when no window or context can be made.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error,
                                        GlFlavour flavour = GlFlavour::Auto);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    uint32_t id() const;
    // In pixels of the framebuffer (larger than size() on a high-DPI display).
    glm::ivec2 drawableSize() const;
    // In the window system's coordinates, as mouse events come.
    glm::ivec2 size() const;
    void resize(int width, int height);
    void setFullscreen(bool on);
    void setVsync(bool on);

    bool isEs() const { return es_; }
    // "#version 300 es" or "#version 330 core": the one line that differs between the two shader dialects.
    const std::string& glslVersion() const { return glsl_; }
    // The GL version and renderer strings, for the log.
    const std::string& description() const { return description_; }
    void swap();

    static int validFrameCap(int fps);

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool es_ = false;
    std::string glsl_;
    std::string description_;
};

// True when SDL runs with no real display: the offscreen or dummy video driver.
bool HeadlessVideoDriver();

}  // namespace lh
