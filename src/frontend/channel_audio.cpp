/*
 * Keeps the books between the service's voices and the device's channels, and calls the device
 * only through its virtual methods. A play resolves the clip name, makes the synth clip if needed,
 * starts a channel and records the pairing in both directions. Later stops and volume changes act
 * only where both records still agree, because a channel may have passed to another voice.
 */
#include "frontend/channel_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "frontend/synth.h"

namespace lh {

namespace {

double lengthOfSynth(const std::string& synth) {
    return static_cast<double>(SynthClipSamples(synth)) / kSynthRate;
}

}  // namespace

std::vector<float> ChannelAudio::samplesOf(const std::string& synth) {
    return SynthesizeClip(synth);
}

std::string ChannelAudio::synthFor(const std::string& clip) {
    auto it = resolved_.find(clip);
    // A cached name returns here, so the length callback and the unknown-name record happen once
    // per clip name.
    if (it != resolved_.end()) return it->second;
    std::string synth = ResolveSynthClip(clip);
    if (synth.empty()) {
        unknown_.insert(clip);
        synth = "click";
    }
    resolved_[clip] = synth;
    const double seconds = lengthOfSynth(synth);
    // The service is told a positive length even for an empty clip.
    if (onClipLength) onClipLength(clip, seconds > 0.0 ? seconds : 0.1);
    return synth;
}

double ChannelAudio::lengthOf(const std::string& clip) const {
    std::string synth = ResolveSynthClip(clip);
    // An unknown name gets the length of the click that would play for it; unlike synthFor,
    // nothing is cached or recorded.
    return lengthOfSynth(synth.empty() ? "click" : synth);
}

void ChannelAudio::play(int voice, const std::string& clip, float volume, bool loop) {
    synthFor(clip);  // the service learns the clip's length even when nothing is heard
    ++plays_;
    if (!deviceReady()) {
        // Counts only plays refused by an unready device, not those that find no free channel.
        ++dropped_;
        return;
    }
    startVoice(voice, clip, volume, loop);
}

void ChannelAudio::startVoice(int voice, const std::string& clip, float volume, bool loop) {
    const std::string synth = synthFor(clip);
    if (!made_.count(synth)) {
        ++clipsMade_;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<float> samples = samplesOf(synth);
        synthMs_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A failure is stored as false, so the clip stays silent without being made again until
        // forgetDevice clears the entry.
        made_[synth] = !samples.empty() && loadClip(synth, samples);
    }
    if (!made_[synth]) return;
    const bool music = IsMusicClip(clip);
    const int ch = startChannel(synth, loop, Mixed(volume, music, musicGain_, effectsGain_));
    if (ch < 0 || ch >= kChannels) return;
    // The device reused this channel, so its former voice is forgotten before the new one is
    // recorded. Zero marks a channel without a voice, so voice numbers must not be zero.
    if (int old = voiceOn_[static_cast<size_t>(ch)]) {
        channelOf_.erase(old);
        mixOf_.erase(old);
    }
    voiceOn_[static_cast<size_t>(ch)] = voice;
    channelOf_[voice] = ch;
    mixOf_[voice] = VoiceMix{volume, music};
}

void ChannelAudio::stop(int voice) {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end()) return;
    // A channel that has since been given to another voice is left alone.
    if (voiceOn_[static_cast<size_t>(it->second)] == voice) {
        haltChannel(it->second);
        voiceOn_[static_cast<size_t>(it->second)] = 0;
    }
    mixOf_.erase(voice);
    channelOf_.erase(it);
}

void ChannelAudio::setVolume(int voice, float volume) {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end()) return;
    VoiceMix& mix = mixOf_[voice];
    // The volume is kept before gains, so setGains can mix it again later without compounding
    // earlier gains.
    mix.volume = volume;
    if (voiceOn_[static_cast<size_t>(it->second)] == voice)
        setChannelVolume(it->second, Mixed(volume, mix.music, musicGain_, effectsGain_));
}

void ChannelAudio::stopAll() {
    for (size_t ch = 0; ch < voiceOn_.size(); ++ch)
        if (voiceOn_[ch]) haltChannel(static_cast<int>(ch));
    // Made clips are kept, since the device still holds them.
    forgetChannels();
}

void ChannelAudio::forgetChannels() {
    channelOf_.clear();
    mixOf_.clear();
    std::fill(voiceOn_.begin(), voiceOn_.end(), 0);
}

void ChannelAudio::forgetDevice() {
    forgetChannels();
    // Resolved names survive, because they do not depend on the device.
    made_.clear();
}

float ChannelAudio::Mixed(float volume, bool music, float musicGain, float effectsGain) {
    // Non-finite values become silence, as clamp would let NaN through. A volume of 1.5 under a
    // gain of 0.5 gives 0.5.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return unit(volume) * unit(music ? musicGain : effectsGain);
}

void ChannelAudio::setGains(float music, float effects) {
    musicGain_ = music;
    effectsGain_ = effects;
    for (const auto& [voice, ch] : channelOf_) {
        if (voiceOn_[static_cast<size_t>(ch)] != voice) continue;
        const VoiceMix& mix = mixOf_[voice];
        setChannelVolume(ch, Mixed(mix.volume, mix.music, musicGain_, effectsGain_));
    }
}

}  // namespace lh
