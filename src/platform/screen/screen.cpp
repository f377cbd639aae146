/*
 * Holds display and device state as plain values. Setters check their input first and leave the
 * old values whole when they refuse it. Vibration and quit requests are counted for others to
 * read.
 */
#include "platform/screen/screen.h"

#include <cmath>

namespace lh {

bool Screen::setSize(int width, int height) {
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    return true;
}

void Screen::setDpi(float dpi) {
    if (std::isfinite(dpi) && dpi > 0.0f) dpi_ = dpi;
}

bool Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1) return false;
    render_ = glm::ivec2(width, height);
    fullScreen_ = fullScreen;
    ++resolutionChanges_;
    return true;
}

NetworkReachability Device::internetReachability() const {
    return reachability_ ? reachability_->current() : NetworkReachability::ViaLocalAreaNetwork;
}

void Device::Vibrate() {
    if (vibration) ++hapticTicks_;
}

void Device::Quit() {
    ++quitRequests_;
    // The count is already raised here, so a handler that asks quitRequested() gets true.
    if (onQuit_) onQuit_();
}

void Device::resetCounters() {
    hapticTicks_ = 0;
    quitRequests_ = 0;
}

}  // namespace lh
