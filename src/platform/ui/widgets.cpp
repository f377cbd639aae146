/*
 * Holds the state of the screen widgets and turns presses and state changes into calls on other
 * objects. Describe hands a visitor the raw fields, so a value can arrive without passing through
 * a setter; the readers therefore clamp or parse the field again each time. Button and Toggle pass
 * their binding lists to InvokeBindings, which sends a call that fails to the Ui service, or to a
 * log when there is no Ui.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {

float clamp01(float v) {
    // Both comparisons inside std::clamp are false for NaN, which would let it through, so it is
    // turned into 0 first. 1.7 gives 1 and -0.2 gives 0.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

struct AlignmentName {
    const char* name;
    TextAlignment value;
};

constexpr AlignmentName kAlignments[] = {
    {"top-left", {-1, -1}},   {"top", {0, -1}},   {"top-right", {1, -1}},
    {"left", {-1, 0}},        {"center", {0, 0}}, {"right", {1, 0}},
    {"bottom-left", {-1, 1}}, {"bottom", {0, 1}}, {"bottom-right", {1, 1}},
};

struct FillName {
    const char* name;
    FillMethod value;
};

constexpr FillName kFills[] = {
    {"none", FillMethod::None},
    {"horizontal", FillMethod::Horizontal},
    {"vertical", FillMethod::Vertical},
    {"radial", FillMethod::Radial},
};

}  // namespace

// The match is exact, including case. Without a match `out` keeps its old value, so callers put
// their fallback in it first.
bool ParseTextAlignment(std::string_view text, TextAlignment& out) {
    for (const AlignmentName& a : kAlignments)
        if (text == a.name) {
            out = a.value;
            return true;
        }
    return false;
}

bool ParseFillMethod(std::string_view text, FillMethod& out) {
    for (const FillName& f : kFills)
        if (text == f.name) {
            out = f.value;
            return true;
        }
    return false;
}

void InvokeBindings(const std::vector<Binding>& bindings, const GameObject& owner, const OpArg& dynamicArg) {
    // A binding may hide, destroy or rebind the very control that is calling it.
    std::vector<Binding> calls = bindings;
    World* w = World::current();
    for (Binding& b : calls) {
        // The write goes to the local copy, so the stored binding still has no argument and picks
        // up the new state at the next call.
        if (std::holds_alternative<std::monostate>(b.arg)) b.arg = dynamicArg;
        if (Invoke(b)) continue;
        if (Ui* ui = w ? w->service<Ui>() : nullptr) {
            ui->reportBadBinding(owner, b);
        } else {
            Log* log = w ? w->service<Log>() : nullptr;
            (log ? *log : defaultLog()).warn("UI '" + owner.name + "': nothing answers the call " + b.call);
        }
    }
}

// ---------------------------------------------------------------- Text

void Text::Describe(Visitor& v) {
    v.field("text", text);
    v.field("color", color);
    v.field("fontSize", fontSize);
    v.field("alignment", alignment);
    v.field("raycastTarget", raycastTarget);
}

TextAlignment Text::alignmentValue() const {
    TextAlignment a;
    // The result can be ignored: an unknown name leaves the {0, 0} of a new TextAlignment.
    ParseTextAlignment(alignment, a);
    return a;
}

// ---------------------------------------------------------------- Image

void Image::Describe(Visitor& v) {
    v.field("sprite", sprite);
    v.field("color", color);
    v.field("fillAmount", fillAmount_);
    v.field("fillMethod", fillMethod);
    v.field("raycastTarget", raycastTarget);
}

float Image::fillAmount() const {
    return clamp01(fillAmount_);
}
void Image::SetFillAmount(float amount) {
    fillAmount_ = clamp01(amount);
}

FillMethod Image::fillMethodValue() const {
    FillMethod m = FillMethod::None;
    ParseFillMethod(fillMethod, m);
    return m;
}

// ---------------------------------------------------------------- ProgressBar

void ProgressBar::Describe(Visitor& v) {
    v.field("value", value_);
    v.field("color", color);
    v.field("backgroundColor", backgroundColor);
}

float ProgressBar::value() const {
    return clamp01(value_);
}
void ProgressBar::SetValue(float v) {
    value_ = clamp01(v);
}

// ---------------------------------------------------------------- Toggle

void Toggle::Describe(Visitor& v) {
    v.field("isOn", isOn_);
    v.field("interactable", interactable);
    v.field("onValueChanged", onValueChanged);
    v.field("color", color);
    v.op("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
    // Without this return, two toggles whose bindings set each other to the same state would call
    // back and forth without end.
    if (on == isOn_) return;
    // Stored before the bindings run, so one that reads isOn() sees the new state.
    isOn_ = on;
    InvokeBindings(onValueChanged, gameObject(), OpArg{on});
}

// ---------------------------------------------------------------- Button

void Button::Describe(Visitor& v) {
    v.field("interactable", interactable);
    v.field("onClick", onClick);
    v.field("color", color);
}

void Button::Press() {
    // Counted before the bindings run, so the count already includes this press when they read it.
    ++pressCount_;
    InvokeBindings(onClick, gameObject());
}

}  // namespace lh
