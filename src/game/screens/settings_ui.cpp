/*
 * Keeps the player's settings in one struct and moves them between the save, the labels and the
 * running game. OnCreate loads the struct, so OnStart has real values to show and apply. A change
 * then alters the struct, writes all five keys, redraws the labels and applies the result. The gem
 * question has nothing to apply, so its toggle stops after the labels.
 */
#include "game/screens/settings_ui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

constexpr int kFrameCaps[] = {30, 60, 120};

// A volume as the window can show it: a float of the save in whole tenths, 1 when missing or unreadable.
float readVolume(std::string_view key) {
    // The optional must outlive the pointer taken into it. A value stored as another type gives a
    // null pointer and reads like a missing one.
    const std::optional<StoreValue> v = Prefs().get(key);
    const float* f = v ? std::get_if<float>(&*v) : nullptr;
    // Tested before the clamp, which would let a NaN through; an infinity also reads as full
    // volume rather than being clamped.
    if (!f || !std::isfinite(*f)) return 1.0f;
    // Snaps to a tenth: 0.74 becomes 7.4 steps, rounds to 7 and reads as 0.7, while 1.8 is clamped
    // to 1 first.
    const float steps = std::round(std::clamp(*f, 0.0f, 1.0f) * GameSettings::kVolumeSteps);
    return steps / GameSettings::kVolumeSteps;
}

int readFrameCap() {
    const std::optional<StoreValue> v = Prefs().get(keys::kSettingsFrameCap);
    const int32_t* cap = v ? std::get_if<int32_t>(&*v) : nullptr;
    // A cap outside the list, such as 45, falls through to 60, so a loaded cap is one that
    // FrameCapNext can find.
    if (cap && std::find(std::begin(kFrameCaps), std::end(kFrameCaps), *cap) != std::end(kFrameCaps))
        return *cap;
    return 60;
}

float stepVolume(float volume, int steps) {
    // Counts in whole steps so that float error does not build up over many presses: 0.7 is step
    // 7, and one step up gives 8, or 0.8.
    const int now = static_cast<int>(std::lround(volume * GameSettings::kVolumeSteps));
    // The inner clamp limits the request to a full sweep, so a huge step count cannot overflow the
    // sum; the outer one keeps the result within 0 and 10.
    const int next =
        std::clamp(now + std::clamp(steps, -GameSettings::kVolumeSteps, GameSettings::kVolumeSteps), 0,
                   GameSettings::kVolumeSteps);
    return static_cast<float>(next) / GameSettings::kVolumeSteps;
}

std::string percent(float volume) {
    // Rounded, since cutting off the fraction would show a value just under its tenth as one
    // percent less.
    return std::to_string(std::lround(volume * 100.0f)) + "%";
}

}  // namespace

void SettingsUI::OnCreate() {
    settings.musicVolume = readVolume(keys::kSettingsMusicVolume);
    settings.effectsVolume = readVolume(keys::kSettingsEffectsVolume);
    settings.frameCap = readFrameCap();
    // The save holds an "off" flag, so anything other than 1 means on.
    settings.vibration = Prefs().getInt(keys::kSettingsVibrationOff) != 1;
    settings.askGems = Prefs().getInt(keys::kSettingsGemsAskOff) != 1;
}

void SettingsUI::OnStart() {
    show();
    apply();
}

void SettingsUI::SettingsWindowShow() {
    // The flag decides, not the window's own active state; hiding the window by another path would
    // leave the two out of step.
    _isOpen = !_isOpen;
    Show(settingsWindow, _isOpen);
}

void SettingsUI::MusicVolumeStep(int steps) {
    settings.musicVolume = stepVolume(settings.musicVolume, steps);
    save();
    show();
    apply();
}

void SettingsUI::EffectsVolumeStep(int steps) {
    settings.effectsVolume = stepVolume(settings.effectsVolume, steps);
    save();
    show();
    apply();
}

void SettingsUI::FrameCapNext() {
    const int* at = std::find(std::begin(kFrameCaps), std::end(kFrameCaps), settings.frameCap);
    // The end test covers a cap that is not in the list, and the second test the last cap; both
    // wrap to 30, and neither reads past the array.
    settings.frameCap =
        (at == std::end(kFrameCaps) || at + 1 == std::end(kFrameCaps)) ? kFrameCaps[0] : *(at + 1);
    save();
    show();
    apply();
}

void SettingsUI::VibrationToggle() {
    settings.vibration = !settings.vibration;
    save();
    show();
    apply();
}

void SettingsUI::GemsAskToggle() {
    settings.askGems = !settings.askGems;
    save();
    show();
}

// One player action, one change of the save: the five keys go in one batch.
void SettingsUI::save() const {
    Store& store = Prefs();
    Store::Transaction guard(store);
    store.setFloat(keys::kSettingsMusicVolume, settings.musicVolume);
    store.setFloat(keys::kSettingsEffectsVolume, settings.effectsVolume);
    store.setInt(keys::kSettingsFrameCap, settings.frameCap);
    // Inverted to match the loading: on is stored as 0 and off as 1.
    store.setInt(keys::kSettingsVibrationOff, settings.vibration ? 0 : 1);
    store.setInt(keys::kSettingsGemsAskOff, settings.askGems ? 0 : 1);
}

void SettingsUI::apply() {
    // Each service is looked up on its own, so a world with just one of them still gets its part.
    if (Device* device = world().service<Device>()) device->vibration = settings.vibration;
    if (SettingsOutput* out = world().service<SettingsOutput>()) out->ApplySettings(settings);
}

void SettingsUI::show() {
    SetText(_musicDisplayText, percent(settings.musicVolume));
    SetText(_effectsDisplayText, percent(settings.effectsVolume));
    SetText(_frameCapDisplayText, std::to_string(settings.frameCap) + " FPS");
    SetText(_vibrationDisplayText, settings.vibration ? "ON" : "OFF");
    SetText(_gemsAskDisplayText, settings.askGems ? "ON" : "OFF");
}

void SettingsUI::Describe(Visitor& v) {
    v.field("settingsWindow", settingsWindow);
    v.field("_musicDisplayText", _musicDisplayText);
    v.field("_effectsDisplayText", _effectsDisplayText);
    v.field("_frameCapDisplayText", _frameCapDisplayText);
    v.field("_vibrationDisplayText", _vibrationDisplayText);
    v.field("_gemsAskDisplayText", _gemsAskDisplayText);
    v.field("musicVolume", settings.musicVolume, {.hidden = true});
    v.field("effectsVolume", settings.effectsVolume, {.hidden = true});
    v.field("frameCap", settings.frameCap, {.hidden = true});
    v.field("vibration", settings.vibration, {.hidden = true});
    v.field("askGems", settings.askGems, {.hidden = true});
    v.field("_isOpen", _isOpen, {.hidden = true});
    v.op("SettingsWindowShow", &SettingsUI::SettingsWindowShow);
    v.op("MusicVolumeStep", &SettingsUI::MusicVolumeStep);
    v.op("EffectsVolumeStep", &SettingsUI::EffectsVolumeStep);
    v.op("FrameCapNext", &SettingsUI::FrameCapNext);
    v.op("VibrationToggle", &SettingsUI::VibrationToggle);
    v.op("GemsAskToggle", &SettingsUI::GemsAskToggle);
}

}  // namespace lh
