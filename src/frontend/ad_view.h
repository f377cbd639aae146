// The ad view of the window: while the ad service has an ad on screen, a full-screen overlay shows the
// video playing with its countdown and a close button, takes every tap, and keeps the mixer silent. A first
// close before the video's end says "No reward: watch to the end", a second ends the ad early (no reward);
// at the end it says "Reward earned" and closes itself a moment later as watched. The player's own
// mute and volume are never touched: the sound is paused and resumed around the ad. The window system's
// events reach it already decoded (a pointer or key event, and where a finger or button was lifted).
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "frontend/canvas2d.h"
#include "frontend/font.h"

namespace lh {

class World;
class FrontendSound;
struct AdOnScreen;

// Where the overlay's parts fall on a screen of `screen` pixels at `dp` pixels per dp.
struct AdViewLayout {
    glm::vec4 video{0.0f};     // (x, y, w, h)
    glm::vec4 close{0.0f};     // the close button's square
    glm::vec4 progress{0.0f};  // the bar under the video
    glm::vec4 caption{0.0f};   // the countdown line
};
AdViewLayout LayoutAdView(glm::vec2 screen, float dp);

// The countdown line: "Reward in 12 s" while the video runs ("No reward: watch to the end" once the close
// has been tapped), "Reward earned" once it has ended.
std::string AdCountdownText(const AdOnScreen& ad, bool closeTapped = false);

// Appends the overlay of `ad` to `out`; `seconds` (real time) animates the video's picture.
void BuildAdViewGeometry(const AdOnScreen& ad, const FontAtlas& font, glm::vec2 screen, float dp,
                         double seconds, std::vector<UiVertex>& out, bool closeTapped = false);

class AdView {
public:
    // A pointer or key event: true when an ad is on screen, and the event is then the overlay's and reaches
    // no game control. `liftAt`, a finger or button lifted there (drawable pixels of a `screen`-sized
    // drawable), on the close button ends the ad.
    bool take(World* world, std::optional<glm::vec2> liftAt, glm::vec2 screen, float dp);
    // Called every drawn frame: pauses the sound when an ad appears and resumes it when it is gone.
    void silence(World* world, FrontendSound* sound);
    bool silenced() const { return silenced_; }
    // Called every drawn frame with the wall clock's seconds: an ad whose video ended kShowEarned seconds
    // ago ends as watched.
    void update(World* world, double now);
    static constexpr double kShowEarned = 1.5;
    // The ad on screen has had its close tapped once before its end.
    bool closeTapped(const AdOnScreen& ad) const;

private:
    bool silenced_ = false;
    int warned_ = 0;      // the serial of the ad whose early close has been tapped once
    int ended_ = 0;       // the serial of the ad whose video end has been seen
    double endedAt_ = 0;  // and when
};

}  // namespace lh
