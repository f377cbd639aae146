// The Audio service's backend in the window: every voice the service starts plays a synthesised clip on a
// channel of SDL2_mixer, with the volume the service has already multiplied out (source, mute, global).
// Without an audio device the backend stays silent and the game plays on; the service still keeps time.
// A clip is synthesised the first time it is played, not at start; the music, which takes longest and plays
// at once, is made on a helper thread from the moment the device opens. The voices, clips and gains are
// ChannelAudio's; this file only opens the device and moves chunks.
#pragma once

#include <future>
#include <map>
#include <string>
#include <vector>

#include "frontend/channel_audio.h"

struct Mix_Chunk;

namespace lh {

class MixerAudio : public ChannelAudio {
public:
    MixerAudio() = default;
    ~MixerAudio() override;

    // Opens the device. False (and silent from then on) when there is no device.
    bool open(std::string& error);
    void close();
    bool isOpen() const { return open_; }

    // Pauses and resumes every channel (an ad on screen); nothing without a device.
    void setPaused(bool paused) override;

protected:
    bool deviceReady() const override { return open_; }
    bool loadClip(const std::string& synth, const std::vector<float>& samples) override;
    int startChannel(const std::string& synth, bool loop, float volume) override;
    void haltChannel(int channel) override;
    void setChannelVolume(int channel, float volume) override;
    std::vector<float> samplesOf(const std::string& synth) override;

private:
    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // synth name -> chunk, made on first play
    std::future<std::vector<float>> music_;     // the music's samples, made from open() on
};

}  // namespace lh
