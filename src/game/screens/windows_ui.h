// WindowsUI: the game screen's overlay windows. The upgrade window (with its tabs) and the shop windows
// hold the game at time scale 0 while open and return it to the bonus speed when they close; the free-gold
// window does not pause. The upgrade button's badge lights when an upgrade finishes and goes out whenever
// the upgrade window is toggled, which also gives a haptic tick.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/shared/class_values.h"
#include "game/shared/research.h"
#include "game/shared/shop_windows.h"
#include "platform/animation/animator.h"

namespace lh {

class WindowsUI : public Component, public ResearchNotice, public ShopWindows {
    LH_COMPONENT(WindowsUI)
public:
    // Scene settings.
    std::vector<Ref<GameObject>> _buttonActive;  // one marker per tab, shown on the selected one
    Ref<GameObject> globalWindow;                // the upgrade window
    Ref<GameObject> rewardFreeGoldWindow;
    std::vector<Ref<GameObject>> UpgradeWindows;  // the tab pages
    std::vector<Ref<GameObject>> ShopWindow;
    Ref<Animator> notification;  // the badge, driven by its flag "notification"

    bool _isFreeGoldOpen = false;
    bool _isopengem = false;  // one flag for every shop window

    // The upgrade window is open; the ad bonus clocks stand still meanwhile. Outlives scene loads,
    // and every scene starts with it clear.
    static inline bool& Isopen = ClassValues::Isopen;

    void OnCreate() override;

    void UpgradeWindowsShow();
    // Tabs outside the pages leave the window as it is.
    void WindowTabs(int id);
    // The flag is shared, so the call that closes must name the window that is open. An id with no
    // window does nothing.
    void GemShopOpen(int id) override;
    void FreeGoldWindowShow();
    void ActiveNotification() override;

    // A marker for every page, and window 0 for the upgrades that send a player short of money there.
    static std::string ValidateScene(const WindowsUI& w);
    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("Isopen", Isopen); }
    static void ResetStatics() { Isopen = false; }

private:
    // Closing one pausing window while the other stays open keeps the game held.
    void ResumeUnlessHeld(bool otherOpen);
};

}  // namespace lh
