// The Audio service's backend in the window: every voice the service starts plays a synthesised clip on a
// channel of SDL2_mixer, with the volume the service has already multiplied out (source, mute, global).
// Without an audio device the backend stays silent and the game plays on; the service still keeps time.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace lh {

class MixerAudio : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    MixerAudio() = default;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    // Opens the device and synthesises every clip. False (and silent from then on) when there is no device.
    bool open(std::string& error);
    void close();
    bool isOpen() const { return open_; }

    // Silences every channel (the end of an app run).
    void stopAll();

    void play(int voice, const std::string& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;

    // Seconds of the synth clip that `clip` plays; 0 when unknown. Works without a device.
    double lengthOf(const std::string& clip) const;
    // Hands the service the length of each clip name as it is first played, so isPlaying ends with the sound.
    std::function<void(const std::string& clip, double seconds)> onClipLength;

    // The player's settings: music and effects each at a gain of their own, 0..1, on top of the volume the
    // service sends (which already holds the mute and the global volume). Playing voices follow at once.
    void setGains(float music, float effects);
    float musicGain() const { return musicGain_; }
    float effectsGain() const { return effectsGain_; }
    // The clip named "music" is music; every other clip is an effect.
    static bool IsMusicClip(const std::string& clip) { return clip == "music"; }
    // What a voice of `volume` plays at under the gains, 0..1.
    static float Mixed(float volume, bool music, float musicGain, float effectsGain);

    int plays() const { return plays_; }
    // Clip names that matched no synth clip and played a click instead.
    const std::set<std::string>& unknownClips() const { return unknown_; }

private:
    std::string synthFor(const std::string& clip);

    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;         // synth name -> chunk
    std::map<std::string, double> lengths_;            // synth name -> seconds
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
};

}  // namespace lh
