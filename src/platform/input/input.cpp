/*
 * Turns queued finger and key events into one steady picture per frame. The feeding methods only
 * append to queue_; beginFrame drops what lasted one frame, runs the queue through apply, and
 * holds back finger events that would give a finger two states at once. The readers look only at
 * the resulting touches_, ended_, pressed_ and held_. Key names are stored normalised, so lookups
 * need to convert only the caller's spelling.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace lh {

namespace {

bool finite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool containsKey(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

char upper(char c) {
    // toupper is undefined for negative values, which a plain char can hold, hence the unsigned
    // cast.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Only `key` is converted; `normal` must already be upper case.
bool sameUpper(std::string_view normal, std::string_view key) {
    return normal.size() == key.size() && std::equal(normal.begin(), normal.end(), key.begin(),
                                                     [](char n, char k) { return n == upper(k); });
}

// Whether `keys` (normalised names) holds `key` as normalizeKey would write it, without building that name:
// the controllers ask every frame, and most frames no key is down at all.
bool containsAnyCase(const std::vector<std::string>& keys, std::string_view key) {
    if (keys.empty()) return false;
    if (sameUpper("BACK", key)) key = Input::kBackKey;
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return sameUpper(k, key); });
}

}  // namespace

void Input::attach(World& world) {
    world.setService<Input>(this);
    world.addSystem(this);
}

void Input::detach(World& world) {
    // Clears the service only while it is still this object, so another Input registered since
    // stays in place.
    if (world.service<Input>() == this) world.setService<Input>(nullptr);
    world.removeSystem(this);
}

std::string Input::normalizeKey(std::string_view key) {
    std::string out(key);
    // Upper-casing comes first, so "Back" and "back" also become the back key's name.
    for (char& c : out) c = upper(c);
    if (out == "BACK") out = kBackKey;
    return out;
}

void Input::fingerDown(int id, glm::vec2 pos) {
    if (finite(pos)) queue_.push_back(Event{EventKind::Down, id, pos, true, {}});
}

void Input::fingerMove(int id, glm::vec2 pos) {
    if (finite(pos)) queue_.push_back(Event{EventKind::Move, id, pos, true, {}});
}

void Input::fingerUp(int id) {
    queue_.push_back(Event{EventKind::Up, id, {}, false, {}});
}

void Input::fingerUp(int id, glm::vec2 pos) {
    if (finite(pos))
        queue_.push_back(Event{EventKind::Up, id, pos, true, {}});
    else
        fingerUp(id);
}

void Input::keyDown(std::string_view key) {
    if (!key.empty()) queue_.push_back(Event{EventKind::KeyDown, 0, {}, false, normalizeKey(key)});
}

void Input::keyUp(std::string_view key) {
    if (!key.empty()) queue_.push_back(Event{EventKind::KeyUp, 0, {}, false, normalizeKey(key)});
}

void Input::clear() {
    queue_.clear();
    touches_.clear();
    ended_.clear();
    pressed_.clear();
    held_.clear();
}

// The result points into touches_, so it holds only until the next beginFrame or clear.
const Touch* Input::findTouch(int id) const {
    for (const Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

Touch* Input::touchById(int id) {
    for (Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool Input::pointerPressed() const {
    return std::any_of(touches_.begin(), touches_.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

bool Input::keyPressed(std::string_view key) const {
    return containsAnyCase(pressed_, key);
}

bool Input::keyHeld(std::string_view key) const {
    return containsAnyCase(held_, key);
}

void Input::onPhase(Phase phase, World& world) {
    if (phase == Phase::Input) beginFrame(world.time().frameCount);
}

void Input::beginFrame(long long frame) {
    // Set before the early return, so idle frames count as applied too.
    appliedFrame_ = frame;
    // Most frames: no finger, nothing queued, nothing left from the last frame; the picture stays as it is.
    if (queue_.empty() && touches_.empty() && ended_.empty() && pressed_.empty()) return;
    ended_.clear();
    pressed_.clear();
    for (Touch& t : touches_) {
        t.deltaPosition = glm::vec2(0.0f);
        t.phase = TouchPhase::Stationary;
    }

    // A finger keeps one state per frame: a lift right after its press, or a press right after its lift,
    // waits for the next frame, and so does everything queued after it for that finger.
    std::vector<Event> events = std::move(queue_);
    queue_.clear();
    std::vector<Event> later;
    std::vector<int> begun, lifted, deferred;
    // Down, Up, Down, Up of one finger queued together take four frames, one event each. Keys
    // never wait: a press and release in one batch leave the key in pressed_ but not in held_.
    for (Event& e : events) {
        bool touchEvent = e.kind == EventKind::Down || e.kind == EventKind::Move || e.kind == EventKind::Up;
        if (!touchEvent) {
            apply(e);
            continue;
        }
        bool blocked = contains(deferred, e.id) || (e.kind == EventKind::Up && contains(begun, e.id)) ||
                       (e.kind == EventKind::Down && contains(lifted, e.id));
        if (blocked) {
            if (!contains(deferred, e.id)) deferred.push_back(e.id);
            later.push_back(std::move(e));
            continue;
        }
        // Read before apply, which adds or removes the touch. A Down for a finger already down is
        // just a move, so it does not hold back a lift in the same frame.
        bool wasDown = touchById(e.id) != nullptr;
        apply(e);
        if (e.kind == EventKind::Down && !wasDown) begun.push_back(e.id);
        if (e.kind == EventKind::Up && wasDown) lifted.push_back(e.id);
    }
    later.insert(later.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    // Deferred events become the head of the next queue and new ones are appended behind them,
    // which keeps each finger's order.
    queue_ = std::move(later);

    // The finger down longest leads. When it lifts while another stays, the pointer jumps to that
    // other one; with no touch and no lift it stays put.
    if (!touches_.empty())
        pointer_ = touches_.front().position;
    else if (!ended_.empty())
        pointer_ = ended_.back().position;
}

void Input::apply(const Event& e) {
    switch (e.kind) {
        case EventKind::Down:
        case EventKind::Move: {
            if (Touch* t = touchById(e.id)) {
                glm::vec2 d = e.pos - t->position;
                // Moves within a frame add up: x going 10, 14, 17 gives a delta of 7. Going 10,
                // 15, 10 gives 0, yet the phase stays Moved.
                t->deltaPosition += d;
                t->position = e.pos;
                // Began outlasts moves in the same frame, otherwise pointerPressed would miss the
                // press.
                if (t->phase != TouchPhase::Began && d != glm::vec2(0.0f)) t->phase = TouchPhase::Moved;
            } else if (e.kind == EventKind::Down) {
                touches_.push_back(Touch{e.id, e.pos, e.pos, glm::vec2(0.0f), TouchPhase::Began});
            }
            break;
        }
        case EventKind::Up: {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.id; });
            if (it == touches_.end()) break;
            // Copied before the erase, which invalidates the iterator. Without a lift position the
            // touch ends where it was last seen.
            Touch t = *it;
            touches_.erase(it);
            if (e.hasPos) {
                t.deltaPosition += e.pos - t.position;
                t.position = e.pos;
            }
            t.phase = TouchPhase::Ended;
            ended_.push_back(t);
            break;
        }
        case EventKind::KeyDown:
            pressed_.push_back(e.key);
            // held_ keeps a name once, while pressed_ gets an entry for every keyDown.
            if (!containsKey(held_, e.key)) held_.push_back(e.key);
            break;
        case EventKind::KeyUp:
            held_.erase(std::remove(held_.begin(), held_.end(), e.key), held_.end());
            break;
    }
}

}  // namespace lh
