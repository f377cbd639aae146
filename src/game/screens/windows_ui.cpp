/*
 * Opens and closes the overlay windows by flipping a flag per window kind and setting the scene
 * objects to match. The flags, not the objects' active state, decide whether a call opens or
 * closes. The upgrade window and the shop windows share one time scale, so each closing path
 * passes the other's flag to ResumeUnlessHeld before time may run again.
 */
#include "game/screens/windows_ui.h"

#include "game/ads/ads_button.h"
#include "game/shared/widgets.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {
constexpr const char* kNotificationFlag = "notification";
}  // namespace

// Isopen is class-wide and survives a scene load; left set, it would make the first toggle in the
// new scene a close.
void WindowsUI::OnCreate() {
    Isopen = false;
    _isopengem = false;
    _isFreeGoldOpen = false;
}

void WindowsUI::UpgradeWindowsShow() {
    if (Isopen) {
        Show(globalWindow, false);
        ResumeUnlessHeld(_isopengem);
    } else {
        Show(globalWindow, true);
        world().time().timeScale = 0.0f;
    }
    if (Animator* badge = notification.get()) badge->SetBool(kNotificationFlag, false);
    Isopen = !Isopen;
    if (Device* device = world().service<Device>()) device->Vibrate();
}

void WindowsUI::WindowTabs(int id) {
    if (id < 0 || static_cast<size_t>(id) >= UpgradeWindows.size()) return;
    // Hiding all pages first means the result does not depend on which tab was selected before.
    for (size_t i = 0; i < UpgradeWindows.size(); ++i) {
        Show(UpgradeWindows[i], false);
        // Pages and markers are bounded separately: with 4 pages and 3 markers, tab 3 shows its
        // page and no marker.
        if (i < _buttonActive.size()) Show(_buttonActive[i], false);
    }
    Show(UpgradeWindows[id], true);
    if (static_cast<size_t>(id) < _buttonActive.size()) Show(_buttonActive[id], true);
}

void WindowsUI::GemShopOpen(int id) {
    if (id < 0 || static_cast<size_t>(id) >= ShopWindow.size()) return;
    if (_isopengem) {
        Show(ShopWindow[id], false);
        // Isopen still holds the upgrade window's state, so closing a shop on top of it leaves the
        // scale at 0.
        ResumeUnlessHeld(Isopen);
    } else {
        Show(ShopWindow[id], true);
        world().time().timeScale = 0.0f;
    }
    _isopengem = !_isopengem;
}

void WindowsUI::FreeGoldWindowShow() {
    Show(rewardFreeGoldWindow, !_isFreeGoldOpen);
    _isFreeGoldOpen = !_isFreeGoldOpen;
}

void WindowsUI::ActiveNotification() {
    if (Animator* badge = notification.get()) badge->SetBool(kNotificationFlag, true);
}

void WindowsUI::ResumeUnlessHeld(bool otherOpen) {
    // Resuming to TimeScaleValue instead of 1 keeps a speed bonus across a pause: at 2, the game
    // continues at 2.
    world().time().timeScale = otherOpen ? 0.0f : AdsButton::TimeScaleValue;
}

std::string WindowsUI::ValidateScene(const WindowsUI& w) {
    if (w._buttonActive.size() != w.UpgradeWindows.size())
        return "_buttonActive needs one marker per page of UpgradeWindows (" +
               std::to_string(w.UpgradeWindows.size()) + "), has " + std::to_string(w._buttonActive.size());
    return "";
}

void WindowsUI::Describe(Visitor& v) {
    v.field("_buttonActive", _buttonActive);
    v.field("globalWindow", globalWindow);
    v.field("rewardFreeGoldWindow", rewardFreeGoldWindow);
    v.field("UpgradeWindows", UpgradeWindows);
    v.field("ShopWindow", ShopWindow,
            {.minSize = 1, .note = "window 0 opens for a player short of money or gems"});
    v.field("notification", notification);
    v.field("_isFreeGoldOpen", _isFreeGoldOpen, {.hidden = true});
    v.field("_isopengem", _isopengem, {.hidden = true});
    v.op("UpgradeWindowsShow", &WindowsUI::UpgradeWindowsShow);
    v.op("WindowTabs", &WindowsUI::WindowTabs);
    v.op("GemShopOpen", &WindowsUI::GemShopOpen);
    v.op("FreeGoldWindowShow", &WindowsUI::FreeGoldWindowShow);
    v.op("ActiveNotification", &WindowsUI::ActiveNotification);
}

}  // namespace lh
