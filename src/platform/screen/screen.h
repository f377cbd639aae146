// The phone's display and the device around it, as the game sees them: screen size, the render resolution
// the game asks for, the sleep time-out, network reachability, haptic ticks and the request to quit.
// Headless runs use these as they are; the window fills in the real display and acts on the requests.
#pragma once

#include <functional>
#include <glm/glm.hpp>

#include "engine/world.h"
#include "platform/network/reachability.h"

namespace lh {

class Screen {
public:
    // The headless screen: a 400 dpi phone in portrait. Every run without a window lays out, taps and draws
    // against this size; the window replaces it with its drawable size and density.
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 2340;
    static constexpr float kDefaultDpi = 400.0f;
    // A density-independent pixel is one pixel at 160 dpi.
    static constexpr float kDpiPerDp = 160.0f;
    static constexpr float kDefaultDp = kDefaultDpi / kDpiPerDp;  // pixels per dp on the headless screen
    static glm::vec2 DefaultSize() { return glm::vec2(kDefaultWidth, kDefaultHeight); }
    // Sleep time-out values other than a number of seconds.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    void attach(World& world) { world.setService<Screen>(this); }

    // The display in pixels; the window sets it, and the UI lays out against it.
    int width() const { return width_; }
    int height() const { return height_; }
    glm::vec2 size() const { return glm::vec2(static_cast<float>(width_), static_cast<float>(height_)); }
    // Sizes below 1 pixel are refused (false) and the old size stays.
    bool setSize(int width, int height);
    float dpi() const { return dpi_; }
    // Non-positive or non-finite densities are refused and the old one stays.
    void setDpi(float dpi);
    // Pixels per dp at this density.
    float dp() const { return dpi_ / kDpiPerDp; }

    // The resolution the 3D scene is rendered at. It does not change the display size above: the window
    // scales the render target onto the display. Non-positive sizes are refused and not recorded.
    bool SetResolution(int width, int height, bool fullScreen = true);
    glm::ivec2 renderResolution() const { return render_; }
    bool hasRenderResolution() const { return render_.x > 0; }
    bool fullScreen() const { return fullScreen_; }
    int resolutionChanges() const { return resolutionChanges_; }

    // Seconds of no touch before the display dims, or kNeverSleep / kSystemSetting.
    int sleepTimeout = kSystemSetting;

private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    float dpi_ = kDefaultDpi;
    glm::ivec2 render_{0, 0};
    bool fullScreen_ = true;
    int resolutionChanges_ = 0;
};

class Device {
public:
    void attach(World& world) { world.setService<Device>(this); }

    // The network as the linked reachability service reports it; a local-area network when none is linked.
    // The service must outlive the device's use of it.
    void linkReachability(const Reachability* reachability) { reachability_ = reachability; }
    NetworkReachability internetReachability() const;
    bool isReachable() const { return internetReachability() != NetworkReachability::NotReachable; }

    // A short haptic tick, as a virtual key press gives; nothing while the player has switched vibration off.
    void Vibrate();
    bool vibration = true;
    int hapticTicks() const { return hapticTicks_; }

    // The app asks to end. The host's handler, when set, stops the main loop; the request is kept either way.
    void Quit();
    bool quitRequested() const { return quitRequests_ > 0; }
    int quitRequests() const { return quitRequests_; }
    void setQuitHandler(std::function<void()> handler) { onQuit_ = std::move(handler); }
    // Forgets ticks and quit requests, for a relaunch of the app.
    void resetCounters();

private:
    int hapticTicks_ = 0;
    int quitRequests_ = 0;
    std::function<void()> onQuit_;
    const Reachability* reachability_ = nullptr;
};

}  // namespace lh
