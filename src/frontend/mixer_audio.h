// The Audio service's backend in the window: every voice the service starts plays a synthesised clip on a
// channel of SDL2_mixer, with the volume the service has already multiplied out (source, mute, global).
// Without an audio device the backend stays silent and the game plays on; the service still keeps time.
// A clip is synthesised the first time it is played, not at start; the music, which takes longest and plays
// at once, is made on a helper thread from the moment the device opens.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/frontend_sound.h"

struct Mix_Chunk;

namespace lh {

class MixerAudio : public FrontendSound {
public:
    static constexpr int kChannels = 32;

    MixerAudio() = default;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    // Opens the device. False (and silent from then on) when there is no device.
    bool open(std::string& error);
    void close();
    bool isOpen() const { return open_; }

    // Silences every channel (the end of an app run).
    void stopAll() override;
    // Pauses and resumes every channel (an ad on screen); nothing without a device.
    void setPaused(bool paused) override;

    void play(int voice, const std::string& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;

    // Seconds of the synth clip that `clip` plays; 0 when unknown. Works without a device.
    double lengthOf(const std::string& clip) const override;

    // The player's settings: music and effects each at a gain of their own, 0..1, on top of the volume the
    // service sends (which already holds the mute and the global volume). Playing voices follow at once.
    void setGains(float music, float effects) override;
    float musicGain() const { return musicGain_; }
    float effectsGain() const { return effectsGain_; }
    // The clip named "music" is music; every other clip is an effect.
    static bool IsMusicClip(const std::string& clip) { return clip == "music"; }
    // What a voice of `volume` plays at under the gains, 0..1.
    static float Mixed(float volume, bool music, float musicGain, float effectsGain);

    int plays() const { return plays_; }
    // How many synth clips have been made for the device so far.
    int clipsMade() const { return clipsMade_; }
    // Clip names that matched no synth clip and played a click instead.
    const std::set<std::string>& unknownClips() const { return unknown_; }

private:
    std::string synthFor(const std::string& clip);
    // Makes the chunk of `synth` once, when the device is open.
    void makeClip(const std::string& synth);
    double lengthOfSynth(const std::string& synth) const;

    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;         // synth name -> chunk, made on first play
    std::future<std::vector<float>> music_;            // the music's samples, made from open() on
    std::map<std::string, std::string> resolved_;      // clip name -> synth name
    std::set<std::string> unknown_;
    std::map<int, int> channelOf_;                     // voice -> channel
    struct VoiceMix {
        float volume = 0;  // as the service sent it, before the gains
        bool music = false;
    };
    std::map<int, VoiceMix> mixOf_;                    // voice -> what its channel plays at
    float musicGain_ = 1.0f;
    float effectsGain_ = 1.0f;
    std::vector<int> voiceOn_ = std::vector<int>(kChannels, 0);  // channel -> voice it plays
    int plays_ = 0;
    int clipsMade_ = 0;
};

}  // namespace lh
