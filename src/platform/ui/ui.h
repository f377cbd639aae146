// The Ui system: turns the fingers the Input service reports into presses of buttons and toggles, as a
// phone does it (down and up inside the same control, the topmost control taking the tap), and answers
// where widgets are on the screen. It reads input but never consumes it: the 3D scene sees every touch too.
// It also owns the touch reach of small controls, where every source of fingers (the window, scripted taps)
// asks where a finger lands before handing it to the Input service, so both land alike.
// Add it after the Input system; both run at Phase::Input, before any scene-start or per-frame step.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/binding.h"
#include "engine/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace lh {

class Ui : public System {
public:
    CanvasScaler scaler;

    // Registers as the world's Ui service and adds the system; call after Input::attach.
    void attach(World& world);
    void detach(World& world);

    void onPhase(Phase phase, World& world) override;

    // Every Button of the scene, on active and inactive objects alike, in scene order.
    static std::vector<Button*> AllButtons();
    // Scene objects in drawing order: roots in creation order, each followed by its children in order.
    // Later objects are drawn over earlier ones. Inactive subtrees are left out unless asked for.
    static std::vector<GameObject*> drawOrder(const World& world, bool includeInactive = false);

    // The control a tap at `point` (screen pixels) would press: the topmost widget under the point that
    // takes taps, then the nearest enabled Button or Toggle on it or above it in the hierarchy.
    // nullptr when nothing is there, or when what is there blocks the tap (a panel, a non-interactable
    // button).
    Component* hitTest(glm::vec2 point) const;
    // Presses a Button or flips a Toggle as a tap would; false (and nothing happens) unless it is an
    // interactable control, enabled, on an active object. It does not wait for a control to settle.
    bool activate(Component& control);

    // A control that changed under the finger that just pressed there ignores taps for kSettleSeconds of
    // real time from that press: the pressed control itself once its face (the texts on it and under it)
    // differs from the one it showed when pressed, or a control shown where the pressed one was hidden.
    // A finger tapping on does not buy what the control turned into. A tap is ignored too when its control
    // changed between down and lift. Nothing is read between presses, so the rule costs no frame.
    static constexpr double kSettleSeconds = 0.4;
    bool settling(const Component& control) const;
    // 0 at the press, 1 once the moment is over: how far a settling control has faded in.
    float settled(const Component& control) const;

    glm::vec2 screenSize() const;
    // The object's rectangle in screen pixels; nullopt without a RectTransform.
    std::optional<glm::vec4> screenRectOf(const GameObject& obj) const;
    std::optional<glm::vec2> centreOf(const GameObject& obj) const;

    // Small controls get a touch target of at least kMinTargetDp: a finger that goes down on no control, but
    // within that reach of a Button or Toggle that nothing covers, is led onto it (the nearest control when
    // several reach the point), as phones do for small buttons. The reach is centred on the control; a side
    // already kMinTargetDp long is not grown.
    static constexpr float kMinTargetDp = 48.0f;
    // Where a finger going down at `point` (screen pixels) lands, with `dp` pixels per dp; remembers for
    // `fingerId` the control it was led onto, replacing what that id held before.
    glm::vec2 landFinger(int fingerId, glm::vec2 point, float dp);
    // Where a later position of that finger lands: clamped onto its control while within the control's reach
    // as it was when the finger went down, else where it is. Unknown fingers land where they are.
    glm::vec2 placeFinger(int fingerId, glm::vec2 point) const;
    // Where the lift lands (as placeFinger); the finger is forgotten.
    glm::vec2 liftFinger(int fingerId, glm::vec2 point);
    // Pixels per dp of the world's screen (Screen::kDefaultDp without one).
    float screenDp() const;

    // Logs a binding whose target is missing, once per call text.
    void reportBadBinding(const GameObject& owner, const Binding& b);
    int presses() const { return presses_; }

private:
    // An object of the UI's tree: one with a RectTransform, or an ancestor of one. Kept in drawing order
    // with inactive and destroyed ones, which each hit test leaves out as drawOrder does.
    struct Widget {
        GameObject* obj = nullptr;
        ObjectId id;
        int up = -1;            // the parent's entry; -1 for a root
        int rectUp = -1;        // the nearest ancestor's entry with a RectTransform; -1: the canvas
        size_t childIndex = 0;  // its place among the parent's children
        RectTransform* rect = nullptr;
        FitOnScreen* fit = nullptr;
    };
    // The widgets of `world`, rebuilt when a RectTransform or FitOnScreen was made or freed since the last
    // build, another world asks, or an entry is no longer where it was (freed, given another parent, moved
    // among its siblings). Objects without a rectangle anywhere below them (the 3D world) are never walked.
    const std::vector<Widget>& widgets(const World& world) const;
    bool widgetsIntact(const World& world) const;
    bool addWidgets(GameObject& o, int up, int rectUp, size_t childIndex) const;
    // Which widgets drawOrder would list, and the screen rectangles of those with a RectTransform.
    void layoutWidgets() const;

    struct Held {
        RefBase control;  // null: the finger went down on nothing, or on a control still settling
        size_t texts = 0;
    };
    // The texts on the control's object and below it, hashed.
    static size_t faceOf(const Component& control);

    struct Reach {
        glm::vec4 target{0.0f};  // the control's rectangle when the finger went down
        glm::vec4 area{0.0f};    // that rectangle grown to the minimum target size
    };

    World* world_ = nullptr;
    std::map<int, Held> pressedBy_;  // finger id -> the control it went down on
    double now_ = 0.0;               // real time of this frame's input
    RefBase lastPressed_;            // the control pressed last
    size_t lastPressedFace_ = 0;     // its face when pressed
    glm::vec4 lastPressedRect_{0.0f};
    std::vector<RefBase> besidePressed_;  // controls shown in its place when it was pressed (covered by it)
    double lastPressAt_ = -1e9;
    std::map<int, Reach> reaches_;  // finger id -> the control it was led onto; absent: not led
    mutable std::vector<Widget> widgets_;
    mutable std::vector<int> bySerial_;  // entries with a RectTransform, in creation order
    mutable const World* widgetsWorld_ = nullptr;
    mutable uint64_t widgetsGeneration_ = 0;
    mutable std::vector<char> shown_;        // per entry, scratch of one hit test
    mutable std::vector<glm::vec4> layout_;  // per entry: the layout rectangle, reference px
    mutable std::vector<glm::vec4> screen_;  // per entry: the tappable rectangle, screen px
    std::set<std::string> reported_;
    bool warnedOrder_ = false;
    int presses_ = 0;
};

class ClassRegistry;
// Registers RectTransform and the widgets with the class registry. Safe to call more than once.
void registerUiClasses(ClassRegistry& r);

}  // namespace lh
