// SettingsUI: the settings window, opened by a gear on the menu and on the pause window. It holds the
// music and effects volumes (gains of their own, multiplied under the mute of the game screen, which only
// ever sets the global volume to 0 or back to 1), the frame cap, vibration and whether a large gem spend asks
// first, keeps them under their saved keys and hands them to whoever presents the game through
// SettingsOutput, an interface the game owns and the window's front end implements. Without one (headless
// runs) the values are only kept.
#pragma once

#include "engine/world.h"
#include "platform/ui/widgets.h"

namespace lh {

struct GameSettings {
    static constexpr int kVolumeSteps = 10;  // the volumes move in tenths
    float musicVolume = 1.0f;                // 0..1
    float effectsVolume = 1.0f;              // 0..1
    int frameCap = 60;                       // 30, 60 or 120
    bool vibration = true;
    bool askGems = true;  // a spend of GemAsk::kAskFrom gems or more asks first
};

// Found as a service of the world when the scene starts; applying is cheap and may happen on every change.
class SettingsOutput {
public:
    virtual ~SettingsOutput() = default;
    virtual void ApplySettings(const GameSettings& settings) = 0;
};

class SettingsUI : public Component {
    LH_COMPONENT(SettingsUI)
public:
    // Scene settings: the window and the labels that show the values.
    Ref<GameObject> settingsWindow;
    Ref<Text> _musicDisplayText;      // "70%"
    Ref<Text> _effectsDisplayText;    // "100%"
    Ref<Text> _frameCapDisplayText;   // "60 FPS"
    Ref<Text> _vibrationDisplayText;  // "ON" or "OFF"
    Ref<Text> _gemsAskDisplayText;    // "ON" or "OFF"

    GameSettings settings;
    bool _isOpen = false;

    // Loads the saved values; a missing, foreign or out-of-range value reads as its default.
    void OnCreate() override;
    // Shows the values and applies them (vibration to the device, the rest through SettingsOutput).
    void OnStart() override;

    void SettingsWindowShow();  // toggles the window
    // A tenth up (+1) or down (-1), within 0 and 1.
    void MusicVolumeStep(int steps);
    void EffectsVolumeStep(int steps);
    void FrameCapNext();  // 30 -> 60 -> 120 -> 30
    void VibrationToggle();
    void GemsAskToggle();

    void Describe(Visitor& v) override;

private:
    void save() const;
    void apply();
    void show();
};

}  // namespace lh
