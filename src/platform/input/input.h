// The player's input as the game reads it each frame: fingers on the screen, the pointer, the back key
// and debug keys. The window and the script runner feed events at any time; they take effect together at
// the start of the next frame, so every frame sees one consistent picture for its whole length.
// Add this system to the world before any system that reads it (the Ui reads it in the same phase).
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"

namespace lh {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// Positions are screen pixels, origin at the top-left corner, y growing downward.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 startPosition{0.0f};  // where the finger went down
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input : public System {
public:
    // The device's back key arrives as "ESCAPE" (the window maps both Escape and the Android back key to it).
    static constexpr const char* kBackKey = "ESCAPE";

    // Registers as the world's Input service and adds the system. Call it before adding any other system.
    void attach(World& world);
    void detach(World& world);

    // ---- feeding, from the window and the script runner; queued until the next frame starts ----
    // A finger that goes down and up between two frames is still seen down for one frame: its lift waits a
    // frame. Down for a finger already down counts as a move; move or up of an unknown finger is ignored;
    // non-finite positions are dropped.
    void fingerDown(int id, glm::vec2 pos);
    void fingerMove(int id, glm::vec2 pos);
    void fingerUp(int id);
    void fingerUp(int id, glm::vec2 pos);
    // Key names are case-insensitive ("n" is "N"); "BACK" is the back key. Every keyDown counts as one press,
    // so the window must not forward key repeats.
    void keyDown(std::string_view key);
    void keyUp(std::string_view key);
    // Forgets every finger, key and queued event (a relaunch of the app).
    void clear();

    // ---- reading, valid for the whole frame ----
    // Fingers on the screen this frame, in the order they went down. A lifted finger is not among them.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Fingers lifted at the start of this frame (phase Ended), with the position where they left the screen.
    const std::vector<Touch>& endedTouches() const { return ended_; }
    const Touch* findTouch(int id) const;

    // The first finger on the screen; with none, where the last one was.
    glm::vec2 pointerPosition() const { return pointer_; }
    bool pointerDown() const { return !touches_.empty(); }
    bool pointerPressed() const;  // some finger went down this frame
    bool pointerReleased() const { return !ended_.empty(); }

    bool keyPressed(std::string_view key) const;  // went down this frame
    bool keyHeld(std::string_view key) const;
    bool backPressed() const { return keyPressed(kBackKey); }

    // The frame whose events were applied last; the Ui uses it to notice a wrong system order.
    long long appliedFrame() const { return appliedFrame_; }

    // Applies the queued events at Phase::Input.
    void onPhase(Phase phase, World& world) override;
    // Applies the queue as the start of frame `frame` would; for hosts that run input without a world.
    void beginFrame(long long frame);

    static std::string normalizeKey(std::string_view key);

private:
    enum class EventKind { Down, Move, Up, KeyDown, KeyUp };
    struct Event {
        EventKind kind;
        int id = 0;
        glm::vec2 pos{0.0f};
        bool hasPos = false;
        std::string key;
    };

    void apply(const Event& e);
    Touch* touchById(int id);

    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    std::vector<Touch> ended_;
    std::vector<std::string> pressed_;
    std::vector<std::string> held_;
    glm::vec2 pointer_{0.0f};
    long long appliedFrame_ = -1;
};

}  // namespace lh
