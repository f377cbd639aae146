// What every sound device of the game does alike, whatever plays the samples (SDL2_mixer on the desktop, Web
// Audio in a page): the Audio service's voices on a fixed set of channels, each scene clip name resolved once
// to a synth clip, each synth clip made the first time it plays, and the player's music and effects gains on
// top of the volume the service sends. A device derives from this and only moves samples and channels.
//
// A channel belongs to the voice last started on it; a device reuses a channel whose clip ended, and the
// voice that held it is forgotten then, so a stop for it leaves the new one alone. All channels busy: the
// newest sound is dropped, as a phone's mixer does. Until the device is ready, voices are dropped and no clip
// is made; the service keeps time all the same.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/frontend_sound.h"

namespace lh {

class ChannelAudio : public FrontendSound {
public:
    static constexpr int kChannels = 32;

    ChannelAudio() = default;
    ChannelAudio(const ChannelAudio&) = delete;
    ChannelAudio& operator=(const ChannelAudio&) = delete;

    void play(int voice, const std::string& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;

    // Silences every channel (the end of an app run).
    void stopAll() override;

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

    // Plays the service asked for, heard or not.
    int plays() const { return plays_; }
    // Plays that came while the device was not ready, and so were not heard.
    int dropped() const { return dropped_; }
    // How many synth clips have been made for the device so far.
    int clipsMade() const { return clipsMade_; }
    // Clip names that matched no synth clip and played a click instead.
    const std::set<std::string>& unknownClips() const { return unknown_; }
    // Milliseconds spent making clips for the device (a page has no helper thread: its main thread waits).
    double synthMs() const { return synthMs_; }

protected:
    // ---- the device ----
    // True when a voice started now would be heard (the mixer is open, the page's audio context runs).
    virtual bool deviceReady() const = 0;
    // Takes the samples of `synth` for later plays; false when the device could not keep them (the clip then
    // stays silent).
    virtual bool loadClip(const std::string& synth, const std::vector<float>& samples) = 0;
    // Starts the loaded `synth` on a free channel at `volume` (0..1); its channel, or -1 when none is free.
    virtual int startChannel(const std::string& synth, bool loop, float volume) = 0;
    virtual void haltChannel(int channel) = 0;
    virtual void setChannelVolume(int channel, float volume) = 0;
    // The samples of `synth` when it is first made; a device that made some ahead hands those over.
    virtual std::vector<float> samplesOf(const std::string& synth);

    // Starts `clip` (as the service named it) for `voice` on a ready device, making its synth clip first.
    void startVoice(int voice, const std::string& clip, float volume, bool loop);
    // The device closed: every channel is forgotten, and every clip is made again when next played.
    void forgetDevice();
    // Whether the synth clip `synth` is made for the device.
    bool isMade(const std::string& synth) const { return made_.count(synth) != 0; }

private:
    std::string synthFor(const std::string& clip);
    void forgetChannels();

    std::map<std::string, bool> made_;             // synth name -> the device kept it, made on first play
    std::map<std::string, std::string> resolved_;  // clip name -> synth name
    std::set<std::string> unknown_;
    std::map<int, int> channelOf_;  // voice -> channel
    struct VoiceMix {
        float volume = 0;  // as the service sent it, before the gains
        bool music = false;
    };
    std::map<int, VoiceMix> mixOf_;  // voice -> what its channel plays at
    float musicGain_ = 1.0f;
    float effectsGain_ = 1.0f;
    std::vector<int> voiceOn_ = std::vector<int>(kChannels, 0);  // channel -> voice it plays
    int plays_ = 0;
    int dropped_ = 0;
    int clipsMade_ = 0;
    double synthMs_ = 0;
};

}  // namespace lh
