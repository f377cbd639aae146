// The UI widgets the game's screens are built from: labels, images with a fill, progress bars, toggles
// and buttons. Each sits on an object with a RectTransform; the Ui system turns taps into presses and the
// frontend draws them in hierarchy order. Colours are RGBA 0..1 (a price the player cannot pay is shown
// with alpha 80/255).
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binding.h"
#include "engine/component.h"
#include "platform/ui/rich_text.h"

namespace lh {

// -1, 0, +1 for left/top, centre, right/bottom.
struct TextAlignment {
    int horizontal = 0;
    int vertical = 0;
};

// "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right".
bool ParseTextAlignment(std::string_view text, TextAlignment& out);

class Text : public Component {
    LH_COMPONENT(Text)
public:
    std::string text;  // may carry rich-text markup, kept as written
    glm::vec4 color{1.0f};
    int fontSize = 40;  // reference pixels
    std::string alignment = "center";
    bool raycastTarget = false;  // labels let taps through to what lies under them unless told otherwise

    void Describe(Visitor& v) override;

    std::string plainText() const { return PlainText(text); }
    std::vector<TextRun> runs() const { return ParseRichText(text, color); }
    // An alignment that is not one of the names above reads as centred.
    TextAlignment alignmentValue() const;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

// "none", "horizontal", "vertical", "radial".
bool ParseFillMethod(std::string_view text, FillMethod& out);

class Image : public Component {
    LH_COMPONENT(Image)
public:
    std::string sprite;
    glm::vec4 color{1.0f};
    std::string fillMethod = "none";  // an unknown name draws unfilled
    bool raycastTarget = true;        // a panel blocks taps to the buttons behind it

    void Describe(Visitor& v) override;

    // 0..1; out-of-range values (also from the scene file) read clamped, NaN reads as 0.
    float fillAmount() const;
    void SetFillAmount(float amount);
    FillMethod fillMethodValue() const;

private:
    float fillAmount_ = 1.0f;
};

class ProgressBar : public Component {
    LH_COMPONENT(ProgressBar)
public:
    glm::vec4 color{1.0f};
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};

    void Describe(Visitor& v) override;

    // 0..1; out-of-range values read clamped, NaN reads as 0.
    float value() const;
    void SetValue(float v);

private:
    float value_ = 0.0f;
};

// Bindings of a toggle with no argument of their own receive the new state; one with an argument gets that.
class Toggle : public Component {
    LH_COMPONENT(Toggle)
public:
    bool interactable = true;
    std::vector<Binding> onValueChanged;
    glm::vec4 color{1.0f};

    void Describe(Visitor& v) override;

    bool isOn() const { return isOn_; }
    // Calls the bindings when the state changes.
    void SetIsOn(bool on);
    // Shows a state without calling anyone (a screen restoring a saved setting).
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

private:
    bool isOn_ = true;
};

class Button : public Component {
    LH_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    glm::vec4 color{1.0f};

    Button() = default;
    Button(const Button& o)
        : Component(o), interactable(o.interactable), onClick(o.onClick), color(o.color) {}

    void Describe(Visitor& v) override;

    // Calls the bindings in order, as a tap does; presses by the Ui check interactable first, this does not.
    void Press();
    int pressCount() const { return pressCount_; }

private:
    int pressCount_ = 0;
};

// Calls `bindings` in order; a binding whose target does not exist is reported once through the Ui
// (or the log) and skipped. With `dynamicArg`, bindings that carry no argument get it instead.
void InvokeBindings(const std::vector<Binding>& bindings, const GameObject& owner,
                    const OpArg& dynamicArg = {});

}  // namespace lh
