// Sound sources and the audio service: what reaches the backend and at what volume, how long a clip
// counts as playing (real time, loops until stopped), and what hiding or destroying a source does.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"

namespace lh {
namespace {

// Drives sound sources through a World and an Audio service and reads the result from a recording
// backend. The fixture attaches the service first; a test then creates sources, sets their fields,
// wakes them and steps frames of a sixtieth of a second, so 60 frames are one second of clip time.
// Plays and stops are recorded at the call, while a changed volume is sent when a frame is
// stepped. The last test has no service at all.
constexpr double kStep = 1.0 / 60.0;

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        audio.attach(w);
        rec = audio.recorder();
    }
    // The world owns the object, and the source isn't awake yet when it is returned, so a test can
    // still set fields that waking reads.
    AudioSource& source(const std::string& clip, bool loop = false) {
        auto* s = w.createObject(clip).AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return *s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kStep);
    }

    // Declared before the world so that it is destroyed after it: sources that go down with the
    // world still have their service.
    Audio audio;
    World w;
    RecordingAudioBackend* rec = nullptr;
};

TEST_F(AudioTest, PlayIsRecordedWithTimeAndCombinedVolume) {
    AudioSource& shot = source("shot");
    shot.volume = 0.5f;
    w.awakePending();
    frames(30);
    audio.setVolume(0.8f);
    shot.Play();
    ASSERT_EQ(rec->plays.size(), 1u);
    EXPECT_EQ(rec->plays[0].clip, "shot");
    EXPECT_NEAR(rec->plays[0].time, 30 * kStep, 1e-9);
    // Source volume 0.5 times global volume 0.8 gives 0.4.
    EXPECT_FLOAT_EQ(rec->plays[0].volume, 0.4f);
    EXPECT_FALSE(rec->plays[0].loop);
}

TEST_F(AudioTest, ClipPlaysForItsLengthInRealTimeEvenWhilePaused) {
    AudioSource& s = source("crit");
    AudioSource& longer = source("fanfare");
    audio.setClipLength("fanfare", 2.0);
    w.awakePending();
    w.time().timeScale = 0.0f;  // an open window pauses the game, not the sound
    s.Play();
    longer.Play();
    EXPECT_TRUE(s.isPlaying());
    // No length was set for "crit", so it gets the default, which these checks pin to one second:
    // still playing at 59/60 s, over at 60/60 s. "fanfare" needs 120 frames.
    frames(59);
    EXPECT_TRUE(s.isPlaying());
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(longer.isPlaying());
    frames(60);
    EXPECT_FALSE(longer.isPlaying());
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST_F(AudioTest, LoopPlaysUntilStoppedAndPlayRestarts) {
    AudioSource& music = source("music", /*loop=*/true);
    w.awakePending();
    music.Play();
    // Ten seconds, well past the one second after which a clip without a set length would end.
    frames(600);
    EXPECT_TRUE(music.isPlaying());
    music.Play();  // from the beginning: the old voice goes
    EXPECT_EQ(rec->stops.size(), 1u);
    EXPECT_EQ(audio.activeVoices(), 1);
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
    // One stop comes from the restart and one from Stop().
    EXPECT_EQ(rec->stops.size(), 2u);
    EXPECT_EQ(rec->playsOf("music"), 2);
    EXPECT_EQ(music.plays(), 2);
}

TEST_F(AudioTest, MuteAndGlobalVolumeReachPlayingVoicesAtFrameEnd) {
    AudioSource& music = source("music", /*loop=*/true);
    w.awakePending();
    music.mute = true;
    music.Play();
    EXPECT_EQ(rec->plays.back().volume, 0.0f);  // a muted source still plays, silently
    EXPECT_TRUE(music.isPlaying());
    music.mute = false;
    // Clearing mute only changes a field; the playing voice hears of it when the frame is stepped.
    frames(1);
    ASSERT_EQ(rec->volumes.size(), 1u);
    EXPECT_EQ(rec->volumes[0].volume, 1.0f);
    audio.setVolume(0.0f);
    frames(2);
    ASSERT_EQ(rec->volumes.size(), 2u);  // sent once, not every frame
    EXPECT_EQ(rec->volumes[1].volume, 0.0f);
}

TEST_F(AudioTest, GlobalVolumeIsClamped) {
    struct Case {
        float in, out;
    };
    // NaN needs its own handling, because it compares false with both bounds and would pass
    // through a plain clamp. Here it must become 0, like -1, while 2 becomes 1 and 0.3 stays.
    for (Case c : {Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{NAN, 0.0f}, Case{0.3f, 0.3f}}) {
        audio.setVolume(c.in);
        EXPECT_EQ(audio.volume(), c.out) << c.in;
    }
}

TEST_F(AudioTest, OneShotSoundsButDoesNotCountAsPlaying) {
    AudioSource& gun = source("");
    w.awakePending();
    gun.Play();  // no clip: nothing
    EXPECT_TRUE(rec->plays.empty());
    EXPECT_FALSE(gun.isPlaying());
    gun.PlayOneShot("crit");
    // The second one-shot doesn't cut off the first, unlike a second Play().
    gun.PlayOneShot("crit");
    EXPECT_EQ(rec->playsOf("crit"), 2);
    EXPECT_FALSE(gun.isPlaying());
    EXPECT_EQ(gun.plays(), 0);  // the clip-less Play() started nothing
    EXPECT_EQ(gun.oneShots(), 2);
    gun.Stop();
    // Stop() ends both one-shot voices, though isPlaying() was false.
    EXPECT_EQ(rec->stops.size(), 2u);
}

TEST_F(AudioTest, HidingStopsAndShowingPlaysOnAwakeAgain) {
    AudioSource& banner = source("banner", /*loop=*/true);
    // Set before awakePending(), since waking is what starts the sound.
    banner.playOnAwake = true;
    w.awakePending();
    EXPECT_TRUE(banner.isPlaying());
    // The voice must end at this call; no frame is stepped before the checks.
    banner.gameObject().SetActive(false);
    EXPECT_FALSE(banner.isPlaying());
    EXPECT_EQ(audio.activeVoices(), 0);
    banner.gameObject().SetActive(true);
    EXPECT_TRUE(banner.isPlaying());
    EXPECT_EQ(rec->playsOf("banner"), 2);
    w.Destroy(banner.gameObject());
    frames(1);
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST(AudioNoServiceTest, SourceKeepsTimeWithoutAService) {
    World w;
    auto* s = w.createObject("src").AddComponent<AudioSource>();
    s->clip = "tap";
    w.awakePending();
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 61 frames is one more than the default one-second length, which the source has to count by
    // itself here.
    for (int i = 0; i < 61; ++i) w.step(kStep);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace lh
