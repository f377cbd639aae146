#include "scenegen/settings.h"

#include <string>

namespace lh::scenegen {

namespace {

constexpr Colour kShade{0, 0, 0, 0.6};
constexpr Colour kStep{0.27, 0.52, 0.9, 1};
constexpr Colour kChoice{0.3, 0.74, 0.36, 1};
constexpr Colour kBanner{0.62, 0.16, 0.12, 0.92};

constexpr double kPanelW = 900, kPanelH = 1100;
// Rows are 150 tall, so this step leaves 40 between them. From kFirstRowY the four centres fall at
// -260, -70, 120 and 310; the last row ends at 385, just above the hint, which starts at 410. A
// fifth row needs a taller panel.
constexpr double kRowStep = 190;
constexpr double kFirstRowY = -260;  // from the panel's centre
constexpr double kGear = 110;

// kPanel is built from kWindowName during static initialisation, so kWindowName has to stay
// defined above it.
const std::string kWindowName = "SettingsWindow";
const std::string kPanel = "Canvas/" + kWindowName + "/Panel";
const std::string kController = "SettingsUI";

// A null `arg` means the binding carries no "arg" key at all. Any number, 0 included, is not null
// and is written.
json Call(const std::string& call, const json& arg = nullptr) {
    json b{{"call", call}};
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}

json PlateButton(const std::string& name, json rect, const Colour& colour, json binding,
                 const std::string& caption, int fontSize) {
    json o = Widget(name, std::move(rect));
    AddImage(o, "button", colour);
    AddComponent(o, "Button", json{{"onClick", json::array({std::move(binding)})}});
    AddChild(o, Label("Label", Fill(), caption, fontSize));
    return o;
}

// Both gears are made here and differ only in their rect. They bind the same call as the window's
// close button, so that one call has to serve for opening and for closing.
json GearButton(json rect) {
    json o = Widget("SettingsButton", std::move(rect));
    AddImage(o, "gear", kWhite);
    AddComponent(o, "Button", json{{"onClick", json::array({Call("SettingsUI.SettingsWindowShow")})}});
    return o;
}

// A volume row: its caption, a step down, the value, a step up.
json VolumeRow(const std::string& name, const std::string& caption, double y, const std::string& op) {
    // The row is 820 wide. Measured from its right edge, the up button covers 20 to 140, the value
    // 140 to 320 and the down button 320 to 440, so they touch without overlapping. The caption
    // ends 330 from the left, 50 short of the down button.
    json row = Widget(name, At(0.5, 0.5, 0, y, kPanelW - 80, 150));
    AddChild(row, Label("Caption", At(0, 0.5, 170, 0, 320, 70), caption, 46, kMuted, "left"));
    // Both steps bind the same `op` and differ only in the sign of the argument; the size of a
    // step is not set here.
    AddChild(row, PlateButton("Down", At(1, 0.5, -380, 0, 120, 120), kStep, Call(op, -1), "-", 72));
    AddChild(row, Label("Value", At(1, 0.5, -230, 0, 180, 80), "100%", 56));
    AddChild(row, PlateButton("Up", At(1, 0.5, -80, 0, 120, 120), kStep, Call(op, 1), "+", 72));
    return row;
}

// A row whose one button shows the value and moves it on.
json ChoiceRow(const std::string& name, const std::string& caption, double y, const std::string& op,
               const std::string& value) {
    json row = Widget(name, At(0.5, 0.5, 0, y, kPanelW - 80, 150));
    AddChild(row, Label("Caption", At(0, 0.5, 170, 0, 320, 70), caption, 46, kMuted, "left"));
    // Covers 20 to 440 from the right edge, the same span as the three controls of a volume row,
    // so the rows line up.
    AddChild(row, PlateButton("Choice", At(1, 0.5, -230, 0, 420, 120), kChoice, Call(op), value, 52));
    return row;
}

// Last of the canvas, over the menu, the game screen and every window of it; its shade takes the taps.
json SettingsWindow() {
    json window = Widget(kWindowName, Fill());
    AddImage(window, "shade", kShade);
    json panel = Widget("Panel", At(0.5, 0.5, 0, 0, kPanelW, kPanelH));
    AddImage(panel, "window", kWindowPlate);
    AddChild(panel, Label("Title", At(0.5, 0, 0, 90, kPanelW - 200, 110), "SETTINGS", 80));
    AddChild(panel, VolumeRow("Music", "MUSIC", kFirstRowY, "SettingsUI.MusicVolumeStep"));
    AddChild(panel, VolumeRow("Effects", "EFFECTS", kFirstRowY + kRowStep, "SettingsUI.EffectsVolumeStep"));
    AddChild(panel, ChoiceRow("FrameCap", "FRAME RATE", kFirstRowY + 2 * kRowStep, "SettingsUI.FrameCapNext",
                              "60 FPS"));
    AddChild(panel, ChoiceRow("Vibration", "VIBRATION", kFirstRowY + 3 * kRowStep,
                              "SettingsUI.VibrationToggle", "ON"));
    AddChild(panel, Label("Hint", At(0.5, 1, 0, -110, kPanelW - 120, 60),
                          "The sound button mutes everything.", 36, kMuted));
    json close = Widget("CloseButton", At(1, 0, -80, 80, 110, 110));
    AddImage(close, "close", kWhite);
    AddComponent(close, "Button", json{{"onClick", json::array({Call("SettingsUI.SettingsWindowShow")})}});
    AddChild(panel, std::move(close));
    AddChild(window, std::move(panel));
    SetActive(window, false);
    return window;
}

// Across the top of every screen, over the middle of the field, when the save is held elsewhere, was
// moved aside or cannot be written (SaveNotice sets the words for the last two); taps go through it.
json SaveBanner() {
    json banner = Widget("SaveBanner", json{{"anchorMin", Flat(0, 0)},
                                            {"anchorMax", Flat(1, 0)},
                                            {"pivot", Flat(0.5, 0)},
                                            {"anchoredPosition", Flat(0, 1000)},
                                            {"sizeDelta", Flat(-80, 150)}});
    AddImage(banner, "button", kBanner, false);
    AddChild(banner, Label("Label", Fill(20, 10),
                           "The save is open in another copy of the game or cannot be written: this "
                           "session's progress will not be kept.",
                           38));
    SetActive(banner, false);
    return banner;
}

json Controller() {
    // A root of its own rather than a component on the window, because the window and the banner
    // both start inactive.
    json o = Object(kController);
    AddComponent(o, "SettingsUI",
                 json{{"settingsWindow", "Canvas/" + kWindowName},
                      {"_musicDisplayText", kPanel + "/Music/Value"},
                      {"_effectsDisplayText", kPanel + "/Effects/Value"},
                      {"_frameCapDisplayText", kPanel + "/FrameCap/Choice/Label"},
                      {"_vibrationDisplayText", kPanel + "/Vibration/Choice/Label"}});
    AddComponent(o, "SaveNotice", json{{"banner", "Canvas/SaveBanner"}});
    return o;
}

}  // namespace

void AddSettings(json& objects) {
    const std::string rule = "the settings";
    // Top right of the menu, under the top edge's safe margin; top left of the pause panel, across from
    // where other windows keep their close button.
    AddChild(NeedPath(objects, "Canvas/MenuScreen", rule),
             GearButton(At(1, 0, -110, 200, kGear + 14, kGear + 14)));
    AddChild(NeedPath(objects, "Canvas/GameScreen/PauseWindow/Panel", rule),
             GearButton(At(0, 0, 80, 80, kGear, kGear)));
    json& canvas = NeedPath(objects, "Canvas", rule);
    AddChild(canvas, SettingsWindow());
    AddChild(canvas, SaveBanner());
    objects.push_back(Controller());
}

}  // namespace lh::scenegen
