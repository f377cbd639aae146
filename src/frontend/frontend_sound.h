// The sound a front end plays the Audio service's voices on: the desktop's mixer, or a page's Web Audio.
// Beyond the service's voices it knows each synth clip's length, silences everything at the end of a run,
// holds every voice while an ad is on screen, and takes the player's music and effects gains.
#pragma once

#include <functional>
#include <string>

#include "platform/audio/audio.h"

namespace lh {

class FrontendSound : public AudioBackend {
public:
    // Seconds of the synth clip that `clip` plays; 0 when unknown. Works without a device.
    virtual double lengthOf(const std::string& clip) const = 0;
    // Silences every voice (the end of an app run).
    virtual void stopAll() = 0;
    // Holds every playing voice where it is, and lets them go on.
    virtual void setPaused(bool paused) = 0;
    // The player's settings: music and effects each at a gain of their own, 0..1.
    virtual void setGains(float music, float effects) = 0;
    // Hands the service the length of each clip name as it is first played, so isPlaying ends with the sound.
    std::function<void(const std::string& clip, double seconds)> onClipLength;
};

}  // namespace lh
