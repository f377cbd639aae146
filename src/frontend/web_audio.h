// The Audio service's backend in a browser page: the same synthesised clips, voices, loops and gains as the
// window's mixer (ChannelAudio), played through Web Audio (web/audio.js, linked with --js-library).
//
// Browsers let a page make sound only after the player touched, clicked or pressed a key: the page's audio
// context is made, or resumed, on the first such gesture. Until it runs, one-shot voices are dropped without
// error and the service keeps time; a looping voice (the music) is kept and starts when the context does,
// unless it was stopped first. A clip is synthesised when first played on a running context.
//
// One WebAudio a page: the script keeps a single context and a single set of channels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frontend/channel_audio.h"

namespace lh {

class WebAudio : public ChannelAudio {
public:
    // Listens for the page's first gesture; no context is made before it.
    WebAudio();
    ~WebAudio() override;

    void play(int voice, const std::string& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    void stopAll() override;

    // Holds every voice where it is (the page hidden, an ad on screen), and lets them go on. While held,
    // new one-shots are dropped and new loops wait, as before the first gesture.
    void setPaused(bool paused) override;
    // Whether the page's audio context runs (made after a gesture, not held).
    bool running() const;
    // Looping voices waiting for the context, and how many started late so far.
    int waitingLoops() const { return static_cast<int>(waiting_.size()); }
    int lateLoops() const { return lateLoops_; }

private:
    // The device: the script's context and channels.
    bool deviceReady() const override { return running(); }
    bool loadClip(const std::string& synth, const std::vector<float>& samples) override;
    int startChannel(const std::string& synth, bool loop, float volume) override;
    void haltChannel(int channel) override;
    void setChannelVolume(int channel, float volume) override;

    // Called by the script each time the context starts running.
    static void OnRunning(void* self);
    void startWaitingLoops();

    struct Waiting {
        std::string clip;
        float volume = 0;
    };
    std::map<int, Waiting> waiting_;  // voice -> a loop asked for while the context did not run
    int lateLoops_ = 0;
};

}  // namespace lh
