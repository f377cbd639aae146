// The ad view of the window: while the ad service has an ad on screen, a full-screen overlay shows the
// video playing with its countdown and a close button, takes every tap, and keeps the mixer silent. A close
// before the video's end ends the ad early (no reward); after it, the ad ends as watched. The player's own
// mute and volume are never touched: the mixer is paused and resumed around the ad.
#pragma once

#include <SDL2/SDL_events.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/canvas2d.h"
#include "frontend/font.h"

namespace lh {

class World;
struct AdOnScreen;

// Where the overlay's parts fall on a screen of `screen` pixels at `dp` pixels per dp.
struct AdViewLayout {
    glm::vec4 video{0.0f};     // (x, y, w, h)
    glm::vec4 close{0.0f};     // the close button's square
    glm::vec4 progress{0.0f};  // the bar under the video
    glm::vec4 caption{0.0f};   // the countdown line
};
AdViewLayout LayoutAdView(glm::vec2 screen, float dp);

// The countdown line: "Reward in 12 s" while the video runs, "Reward earned" once it has ended.
std::string AdCountdownText(const AdOnScreen& ad);

// Appends the overlay of `ad` to `out`; `seconds` (real time) animates the video's picture.
void BuildAdViewGeometry(const AdOnScreen& ad, const FontAtlas& font, glm::vec2 screen, float dp, double seconds,
                         std::vector<UiVertex>& out);

class AdView {
public:
    // True when an ad is on screen: the event is the overlay's and reaches no game control. A tap that
    // lifts on the close button ends the ad. `screen` is the drawable size, `toDrawable` the window's
    // pixels to drawable pixels.
    bool handle(const SDL_Event& e, World* world, glm::vec2 screen, glm::vec2 toDrawable, float dp);
    // Called every drawn frame: pauses the mixer when an ad appears and resumes it when it is gone.
    void silence(World* world, bool mixerOpen);
    bool silenced() const { return silenced_; }

private:
    bool silenced_ = false;
};

}  // namespace lh
