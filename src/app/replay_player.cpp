/*
 * Replays a recorded session without a window and compares where it ends with where the session
 * ended. RunReplay reads the recording, turns down one from another version or scene, writes the
 * recorded save into the app's store and only then launches. PlayEvents then feeds the events to
 * the app in their recorded order. The launch callback runs on each launch, so it puts the
 * platform, the sound and the last known screen and network back every time; it shares the
 * Surroundings with PlayEvents for that. The dump and the hash are taken before the app quits,
 * while its state still stands.
 */
#include "app/replay_player.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/ads_setup.h"
#include "app/replay_file.h"
#include "app/replay_recorder.h"
#include "app/scene_setup.h"
#include "app/script_queries.h"
#include "app/state_hash.h"
#include "frontend/channel_audio.h"
#include "frontend/finger_input.h"
#include "frontend/synth.h"
#include "platform/ads/ad_service.h"
#include "platform/audio/audio.h"
#include "platform/json_text.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

namespace fs = std::filesystem;

// The folder the replay plays in; a temporary one is removed when the replay ends.
class ReplayFolder {
public:
    // A named folder is kept afterwards, and one with a save.db is refused because the replay
    // writes the recording's own save entries into the store. With an empty name a new folder is
    // made under the system's temporary one.
    bool make(const std::string& given) {
        if (!given.empty()) {
            path_ = given;
            if (fs::exists(path_ / "save.db")) {
                std::cerr << "lanehold: " << given
                          << " holds a save already; a replay needs a data folder without one\n";
                return false;
            }
            return PreparedDataDir(path_);
        }
        std::string pattern = (fs::temp_directory_path() / "lanehold-replay-XXXXXX").string();
        // mkdtemp writes the name it chose over the six X's in place, so it needs the string's
        // writable buffer, and `pattern` holds the real path afterwards.
        if (!mkdtemp(pattern.data())) {
            std::cerr << "lanehold: cannot make a temporary folder for the replay\n";
            return false;
        }
        path_ = pattern;
        temporary_ = true;
        return true;
    }
    // The error_code overload is used so that a folder that cannot be removed does not throw out
    // of a destructor. temporary_ is set only once mkdtemp has succeeded, so a named folder is
    // never deleted.
    ~ReplayFolder() {
        std::error_code ec;
        if (temporary_) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool temporary_ = false;
};

// The header against this build and its scene: one line and false when they differ.
bool SameSource(const ReplayHeader& h, const std::string& scenePath) {
    if (h.version != BuildVersion()) {
        std::cerr << "lanehold: the recording is of version " << h.version << ", this build is "
                  << BuildVersion() << "; it cannot be replayed here\n";
        return false;
    }
    if (h.scene != SceneFileHash(scenePath)) {
        std::cerr << "lanehold: the recording was played on another scene (hash " << h.scene << ", "
                  << scenePath << " has " << SceneFileHash(scenePath) << "); it cannot be replayed here\n";
        return false;
    }
    return true;
}

// The device around the app as the recording last told it: each launch starts on it.
struct Surroundings {
    int width = 0, height = 0;
    float dpi = 0.0f;
    NetworkReachability net = NetworkReachability::ViaLocalAreaNetwork;

    // A null world or one without the service is passed over. The values stay in the struct, so a
    // change that comes between two runs still reaches the next launch.
    void applyScreen(World* w) const {
        if (Screen* s = w ? w->service<Screen>() : nullptr) {
            s->setSize(width, height);
            s->setDpi(dpi);
        }
    }
    void applyNet(World* w) const {
        if (auto* r = w ? w->service<Reachability>() : nullptr) r->set(net);
    }
};

// The window's sound as the game's Audio service sees it, without a device: the length of every clip, which
// tells how long a source plays. The window's view sets the synth clips' lengths as a run starts and those
// of the scene's clips after its first frame of every scene load; so does this.
class ReplaySound final : public ChannelAudio {
public:
    // Call it after the platform is installed: it takes the volume over from the Audio found there
    // and detaches that one before attaching its own. The returned handle owns the new Audio,
    // while audio_ is only a plain pointer to it, so the caller must hold the handle for as long
    // as frames are played.
    std::shared_ptr<void> attach(World& world) {
        auto audio = std::make_shared<Audio>(this);
        if (Audio* installed = world.service<Audio>()) {
            audio->setVolume(installed->volume());
            installed->detach(world);
        }
        audio->attach(world);
        for (const std::string& clip : SynthClipNames()) audio->setClipLength(clip, lengthOf(clip));
        audio_ = audio.get();
        // Forgetting the world forces a new scan after the next frame, even if the new World
        // happens to have the old one's address and the same load count.
        world_ = nullptr;
        return audio;
    }
    // After every frame, as the window draws it.
    void afterFrame(World& world) {
        // The scan over all sources is made once for each scene load, not once a frame: it is
        // skipped while both the world and its load count are those of the last scan.
        if (!audio_ || (world_ == &world && loads_ == world.sceneLoads())) return;
        for (AudioSource* src : world.FindObjectsOfType<AudioSource>(true))
            if (!src->clip.empty()) audio_->setClipLength(src->clip, lengthOf(src->clip));
        world_ = &world;
        loads_ = world.sceneLoads();
    }

protected:
    void setPaused(bool) override {}
    bool deviceReady() const override { return false; }
    bool loadClip(const std::string&, const std::vector<float>&) override { return false; }
    int startChannel(const std::string&, bool, float) override { return -1; }
    void haltChannel(int) override {}
    void setChannelVolume(int, float) override {}

private:
    Audio* audio_ = nullptr;
    World* world_ = nullptr;
    int loads_ = -1;
};

// After a quit there is no world, so an empty one is hashed in its place. SessionRecorder::hashNow
// does the same, and the two must stay alike for the hashes to be comparable.
std::string HashNow(AppHost& app) {
    World empty;
    return StateHash(app.world() ? *app.world() : empty, app);
}

// Plays the events of the recording on the launched app, up to `until` frames (-1: all); the frames played.
long long PlayEvents(AppHost& app, SessionClock& clock, Surroundings& device, const Recording& r,
                     long long until, long long hashEvery) {
    FingerInput fingers;
    long long frames = 0;
    for (const ReplayEvent& e : r.events) {
        // Checked before each event, so once the limit is reached the inputs that follow the last
        // frame are not applied either. With `until` 0 no event is applied at all.
        if (until >= 0 && frames >= until) break;
        // Read again for every event, since a Quit or Launch event changes which world is running.
        // Inputs that find no world are dropped.
        World* w = app.world();
        switch (e.op) {
            case ReplayOp::Frames:
                // The limit can fall inside one event: with `until` 100 and 90 frames played, an
                // event of 30 frames plays only 10.
                for (int i = 0; i < e.count && (until < 0 || frames < until); ++i) {
                    app.frame(ReplayStep(e.ticks));
                    ++frames;
                    // `frames` has been raised already, so the count starts at one: with hashEvery
                    // 600 the first line comes after the 600th frame.
                    if (hashEvery > 0 && frames % hashEvery == 0)
                        std::cout << "frame " << frames << " hash " << HashNow(app) << "\n";
                }
                break;
            case ReplayOp::Down:
                if (w) fingers.down(*w, e.finger, e.at, e.dp);
                break;
            case ReplayOp::Move:
                if (w) fingers.move(*w, e.finger, e.at);
                break;
            case ReplayOp::Up:
                if (w) fingers.up(*w, e.finger, e.at);
                break;
            case ReplayOp::Key:
                if (w) fingers.key(*w, e.key, e.on);
                break;
            case ReplayOp::Pause:
                app.pause(e.on);
                break;
            case ReplayOp::Focus:
                app.focus(e.on);
                break;
            case ReplayOp::Clock:
                // The app holds a pointer to this same clock, so the new time holds from the next
                // event on.
                clock.set(e.clock);
                break;
            case ReplayOp::Screen:
                // Stored before it is applied, so that the launch callback can give the size to a
                // later run as well.
                device.width = e.width;
                device.height = e.height;
                device.dpi = e.dpi;
                device.applyScreen(w);
                break;
            case ReplayOp::AdEnd:
                if (auto* ads = w ? w->service<AdService>() : nullptr)
                    ads->EndAd(e.on ? AdEnd::Completed : AdEnd::ClosedEarly);
                break;
            case ReplayOp::Net:
                device.net = e.net;
                device.applyNet(w);
                break;
            case ReplayOp::Quit:
                app.quit();
                break;
            case ReplayOp::Launch:
                // The launch runs the onLaunch callback, which applies `device` to the new world.
                // The fingers are reset because they belonged to the run before.
                app.launch();
                fingers.reset();
                break;
        }
    }
    return frames;
}

// False when the text could not be written, which RunReplay turns into exit code 2.
bool WriteDump(AppHost& app, const std::string& file) {
    const std::string text = JsonText(ScriptQueries().dump(app), 2) + "\n";
    if (file == "-") {
        std::cout << text << std::flush;
        return static_cast<bool>(std::cout);
    }
    std::ofstream out(file);
    out << text;
    // Closing flushes what is still buffered, so the one test after it covers a failed open, a
    // failed write and a full disk.
    out.close();
    if (out) return true;
    std::cerr << "lanehold: cannot write the dump '" << file << "'\n";
    return false;
}

}  // namespace

int RunReplay(const ReplayOptions& o) {
    std::string error;
    std::optional<Recording> recording = ReadRecording(o.file, error);
    if (!recording) {
        std::cerr << "lanehold: " << error << "\n";
        return 2;
    }
    const ReplayHeader& h = recording->header;
    const std::string scenePath = ResolveScenePath(o.scene).string();
    if (!SameSource(h, scenePath)) return 2;
    auto scene = GameScene::Load(scenePath, error);
    if (!scene) {
        std::cerr << "lanehold: " << error << "\n";
        return 2;
    }
    // Declared before the app, as is the clock, so both outlive it: a temporary folder is removed
    // only after the app that keeps its store there is gone.
    ReplayFolder folder;
    if (!folder.make(o.dataDir)) return 2;

    SessionClock clock;
    clock.set(h.clock);
    AppOptions appOptions;
    appOptions.dataDir = folder.path();
    appOptions.seed = h.seed;
    appOptions.clock = &clock;
    appOptions.verbose = o.verbose;
    AppHost app(appOptions, [scene](World& w, int index) { scene->build(w, index); });
    ReplaySound sound;
    // Filled by position, so the order here must follow the order of the fields in Surroundings.
    Surroundings device{h.width, h.height, h.dpi, h.net};
    app.onLaunch = [&device, &sound](AppHost& a) {
        // Destroyed in reverse: the sound's Audio, then the platform services.
        struct Run {
            std::shared_ptr<void> platform, audio;
        };
        auto run = std::make_shared<Run>();
        // The platform goes first, because the sound, screen and network steps below look up the
        // services it installs. They then replace the screen size and network it started with by
        // the recorded ones.
        run->platform = InstallPlatform(a);
        run->audio = sound.attach(*a.world());
        device.applyScreen(a.world());
        device.applyNet(a.world());
        return run;
    };
    app.onFrameEnd = [&sound](AppHost& a) {
        if (World* w = a.world()) sound.afterFrame(*w);
    };
    // A session whose account was malformed had no ads; the account itself is never recorded.
    if (!h.adsUsable) app.ads.account = AdAccount{};
    app.holdFrame = HoldFrameForAd;
    {
        // The braces end the transaction before the launch, so the app starts on the complete
        // recorded save.
        Store::Transaction restore(app.store());
        for (const StoreEntry& e : h.save) app.store().set(e.key, e.value);
    }
    app.launch();
    const long long frames = PlayEvents(app, clock, device, *recording, o.until, o.hashEvery);

    // A failed dump sets 2 and the hash is still printed; a differing hash does not lower that 2
    // to 1.
    int code = 0;
    if (!o.dump.empty() && !WriteDump(app, o.dump)) code = 2;
    if (o.hash) {
        const std::string hash = HashNow(app);
        std::cout << "hash " << hash << "\n";
        const bool whole = o.until < 0 || o.until >= frames;
        if (whole && !recording->end) {
            std::cerr << "lanehold: the recording has no end (the session did not quit); played " << frames
                      << " frames\n";
        } else if (whole && hash != recording->end->hash) {
            std::cerr << "lanehold: the replay ends in hash " << hash << " after " << frames
                      << " frames; the session ended in " << recording->end->hash << " after "
                      << recording->end->frames << "\n";
            if (code == 0) code = 1;
        }
    }
    if (o.until > frames)
        std::cerr << "lanehold: the recording has " << frames << " frames; it played them all\n";
    // `sound` and `device` are declared after the app and so destroyed before it, though its
    // callbacks refer to them. Quitting here lets the run end while both still exist.
    app.quit();
    return code;
}

}  // namespace lh
