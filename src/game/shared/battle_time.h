// Countdowns of the battle (blows, groups) run in float seconds and lose a frame-step's worth of rounding
// over a few seconds: 3 s of 1/60 s steps leaves about 2e-6. A countdown within this margin of zero has
// run out, so a 3 s timer fires on the 180th frame at 60 fps, as exact arithmetic would have it.
#pragma once

namespace lh {

inline constexpr float kCountdownMargin = 1e-4f;

inline bool CountdownRunOut(float seconds) {
    return seconds <= kCountdownMargin;
}

}  // namespace lh
