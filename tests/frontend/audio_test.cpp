// The game's sounds: synthesised clips, names mapped onto them, and voices played on SDL2_mixer's channels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "frontend/channel_audio.h"
#include "frontend/mixer_audio.h"
#include "frontend/synth.h"
#include "frontend_fixture.h"

namespace lh::test {
namespace {

TEST(SynthTest, EveryClipIsShortLoudEnoughAndInRange) {
    for (const std::string& name : SynthClipNames()) {
        std::vector<float> s = SynthesizeClip(name);
        ASSERT_FALSE(s.empty()) << name;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(peak, 0.3f) << name;
        double seconds = static_cast<double>(s.size()) / kSynthRate;
        if (name == "music")
            EXPECT_NEAR(seconds, 16 * 60.0 / 112.0, 0.01);  // four bars of four beats
        else
            EXPECT_LT(seconds, 1.5) << name;
    }
    EXPECT_TRUE(SynthesizeClip("nothing").empty());
    EXPECT_EQ(SynthesizeClip("hit"), SynthesizeClip("hit"));  // the same sounds on every start
}

// Lengths are known before a clip is made, and must be the lengths of what is made.
TEST(SynthTest, AClipsLengthIsKnownWithoutMakingItAndMatches) {
    for (const std::string& name : SynthClipNames())
        EXPECT_EQ(SynthClipSamples(name), SynthesizeClip(name).size()) << name;
    EXPECT_EQ(SynthClipSamples("nothing"), 0u);
}

TEST(SynthTest, SceneClipNamesMapOntoSynthClips) {
    struct Case {
        const char* name;
        const char* clip;
    };
    const Case cases[] = {
        {"hit", "hit"},
        {"EnemyHit", "hit"},
        {"CritHit", "crit"},
        {"shoot_gun", "shot"},
        {"MortarFire", "shot"},
        {"FireRain", "spell"},
        {"BombExplosion", "explosion"},
        {"coin_pickup", "coin"},
        {"ButtonClick", "click"},
        {"MainMusic", "music"},
        {"DailyReward", "reward"},
        {"SwordSwing", "swing"},
        {"Defeat", "defeat"},
        {"Heal", "heal"},
        {"xyzzy", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveSynthClip(c.name), c.clip) << c.name;
}

TEST(SynthTest, WavImagesCarryTheSamples) {
    std::vector<unsigned char> w = EncodeWav({0.0f, 1.0f, -1.0f});
    ASSERT_EQ(w.size(), 44u + 6u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(w[44 + 2] | (w[44 + 3] << 8), 32767);
}

// A device of four channels whose clips end when the test says, as a phone's or a page's would.
class FakeDevice : public ChannelAudio {
public:
    bool ready = false;
    std::set<std::string> refuse;  // synth clips the device cannot keep
    std::vector<std::string> loaded;
    std::vector<std::string> onChannel = std::vector<std::string>(4);  // "" when free
    std::vector<float> volumeOf = std::vector<float>(4, -1.0f);

    void end(int ch) { onChannel[static_cast<size_t>(ch)].clear(); }

protected:
    bool deviceReady() const override { return ready; }
    bool loadClip(const std::string& synth, const std::vector<float>& samples) override {
        loaded.push_back(synth);
        return !samples.empty() && !refuse.count(synth);
    }
    int startChannel(const std::string& synth, bool, float volume) override {
        for (size_t ch = 0; ch < onChannel.size(); ++ch) {
            if (!onChannel[ch].empty()) continue;
            onChannel[ch] = synth;
            volumeOf[ch] = volume;
            return static_cast<int>(ch);
        }
        return -1;
    }
    void haltChannel(int ch) override { end(ch); }
    void setPaused(bool) override {}
    void setChannelVolume(int ch, float volume) override { volumeOf[static_cast<size_t>(ch)] = volume; }
};

// What every device shares: nothing is made or heard before the device is ready; a clip is made once, even
// one the device refused; a channel whose clip ended belongs to the voice started on it next, so a late stop
// or volume change for the old voice leaves the new one alone; with every channel busy the newest is dropped.
TEST(ChannelAudioTest, VoicesOwnTheChannelTheyWereLastStartedOn) {
    FakeDevice d;
    std::map<std::string, double> lengths;
    d.onClipLength = [&](const std::string& clip, double s) { lengths[clip] = s; };
    d.play(1, "EnemyHit", 1.0f, false);
    EXPECT_EQ(d.dropped(), 1);
    EXPECT_EQ(d.clipsMade(), 0);
    EXPECT_GT(lengths["EnemyHit"], 0.0) << "the service learns the length of a clip nobody heard";

    d.ready = true;
    d.refuse = {"coin"};
    d.play(2, "coin", 1.0f, false);
    d.play(3, "coin_pickup", 1.0f, false);
    EXPECT_EQ(d.loaded, (std::vector<std::string>{"coin"}))
        << "a refused clip is not made again on every play";
    EXPECT_EQ(d.onChannel, (std::vector<std::string>{"", "", "", ""}));

    d.play(4, "hit", 0.5f, false);   // channel 0
    d.play(5, "shot", 1.0f, true);   // channel 1
    d.end(0);                        // the hit ended on its own
    d.play(6, "crit", 0.8f, false);  // channel 0 again
    d.stop(4);
    d.setVolume(4, 0.0f);
    EXPECT_EQ(d.onChannel[0], "crit");
    EXPECT_FLOAT_EQ(d.volumeOf[0], 0.8f);
    d.setVolume(6, 0.25f);
    EXPECT_FLOAT_EQ(d.volumeOf[0], 0.25f);

    d.play(7, "spell", 1.0f, false);
    d.play(8, "heal", 1.0f, false);
    d.play(9, "reward", 1.0f, false);  // no channel left
    EXPECT_EQ(d.onChannel, (std::vector<std::string>{"crit", "shot", "spell", "heal"}));
    EXPECT_EQ(d.plays(), 9);
    d.stopAll();
    d.stop(6);  // after a stop of everything: nothing left to halt, no harm
    EXPECT_EQ(d.onChannel, (std::vector<std::string>{"", "", "", ""}));
}

class MixerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(MixerTest, VoicesPlayOnChannelsWithTheirVolume) {
    MixerAudio mixer;
    std::string error;
    ASSERT_TRUE(mixer.open(error)) << error;
    EXPECT_GT(mixer.lengthOf("MainMusic"), 8.0);
    EXPECT_EQ(mixer.clipsMade(), 0) << "opening and asking lengths make no clip";
    // The music first: making it takes a while, and the dummy device plays in real time.
    mixer.play(2, "MainMusic", 1.0f, true);
    mixer.play(1, "EnemyHit", 0.5f, false);
    mixer.play(4, "hit", 0.5f, false);  // the same synth clip: made once
    EXPECT_EQ(mixer.clipsMade(), 2);
    mixer.stop(4);
    EXPECT_EQ(Mix_Playing(-1), 2);
    // The channel of voice 1 plays at half volume.
    int halfVolume = 0;
    for (int ch = 0; ch < MixerAudio::kChannels; ++ch)
        if (Mix_Playing(ch) && Mix_Volume(ch, -1) == MIX_MAX_VOLUME / 2) ++halfVolume;
    EXPECT_EQ(halfVolume, 1);
    mixer.setVolume(1, 0.0f);
    mixer.stop(2);
    EXPECT_EQ(Mix_Playing(-1), 1);
    mixer.stop(2);  // twice: harmless
    mixer.stop(99);
    mixer.play(3, "xyzzy", 1.0f, false);
    EXPECT_EQ(mixer.unknownClips().count("xyzzy"), 1u);
    EXPECT_EQ(mixer.plays(), 4);
    mixer.stopAll();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// The player's music and effects gains sit on top of what the service sends, the music clip under the
// one and every other clip under the other, and playing voices follow a change at once.
TEST_F(MixerTest, MusicAndEffectsPlayUnderGainsOfTheirOwn) {
    MixerAudio mixer;
    std::string error;
    ASSERT_TRUE(mixer.open(error)) << error;
    auto volumes = [] {
        std::multiset<int> out;
        for (int ch = 0; ch < MixerAudio::kChannels; ++ch)
            if (Mix_Playing(ch)) out.insert(Mix_Volume(ch, -1));
        return out;
    };
    mixer.setGains(0.5f, 0.25f);
    mixer.play(1, "music", 1.0f, true);
    mixer.play(2, "shot", 0.8f, true);
    EXPECT_EQ(volumes(), (std::multiset<int>{26, 64})) << "0.8 x 0.25 and 1 x 0.5 of 128";
    mixer.setGains(1.0f, 0.0f);
    EXPECT_EQ(volumes(), (std::multiset<int>{0, 128}));
    mixer.setVolume(2, 0.5f);  // the service's own change keeps the gain
    EXPECT_EQ(volumes(), (std::multiset<int>{0, 128}));
    mixer.setGains(1.0f, 1.0f);
    EXPECT_EQ(volumes(), (std::multiset<int>{64, 128}));
    mixer.setGains(std::nanf(""), 2.0f);  // no number is silence, above 1 is 1
    EXPECT_EQ(volumes(), (std::multiset<int>{0, 64}));
    mixer.stopAll();
}

TEST_F(MixerTest, WithoutADeviceTheGamePlaysSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MixerAudio mixer;
    std::string error;
    EXPECT_FALSE(mixer.open(error));
    EXPECT_FALSE(error.empty());
    mixer.play(1, "hit", 1.0f, false);
    mixer.setVolume(1, 0.2f);
    mixer.stop(1);
    EXPECT_EQ(mixer.plays(), 1);
    EXPECT_GT(mixer.lengthOf("explosion"), 0.5);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The window's run: the Audio service plays through the mixer, muted sources go silent, and isPlaying ends
// with the real length of the synthesised clip.
class WindowAudioTest : public FrontendTest {};

TEST_F(WindowAudioTest, TheAudioServicePlaysThroughTheMixer) {
    open({}, GlFlavour::Auto, true);
    ASSERT_TRUE(fe->mixer().isOpen()) << fe->audioError();
    load("small.json");
    Audio* audio = world().service<Audio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio, &run->audio);  // replaced by the window's own
    EXPECT_EQ(&audio->backend(), static_cast<AudioBackend*>(&fe->mixer()));
    GameObject& o = world().createObject("Speaker");
    auto* src = o.AddComponent<AudioSource>();
    src->clip = "EnemyHit";
    world().awakePending();
    frames(1);
    fe->render(world());  // learns the clip lengths of the scene
    src->Play();
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_TRUE(src->isPlaying());
    frames(static_cast<int>(fe->mixer().lengthOf("hit") * 60.0) + 2);
    EXPECT_FALSE(src->isPlaying());
    Mix_HaltChannel(-1);  // the frames ran faster than the dummy device plays: end the hit by hand
    src->loop = true;
    src->Play();
    audio->setVolume(0.0f);
    frames(1);
    int loud = 0;
    for (int ch = 0; ch < MixerAudio::kChannels; ++ch)
        if (Mix_Playing(ch) && Mix_Volume(ch, -1) > 0) ++loud;
    EXPECT_EQ(loud, 0);
}

}  // namespace
}  // namespace lh::test
