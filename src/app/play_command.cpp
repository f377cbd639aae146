// `lanehold play`: opens the window and runs the app's frame loop on it; with --screenshot renders offscreen
// after a script and some seconds of play and writes a PNG; without a display plays the headless default.
#include "app/play_command.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/ads_setup.h"
#include "app/frontend_run.h"
#include "app/replay_recorder.h"
#include "app/replay_sessions.h"
#include "app/scene_setup.h"
#include "frontend/frontend.h"
#include "frontend/gl.h"
#include "platform/look/look.h"
#include "scene/scene_file.h"

namespace lh {

namespace {

constexpr double kHeadlessSeconds = 10.0;

// "540x1170": a window size in pixels.
bool parseSize(const std::string& s, int& w, int& h) {
    char x = 0, rest = 0;
    int a = 0, b = 0;
    if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// Taken as the program's statics are set up, just after the loader: the start of the cold-start figure.
const auto kProgramStart = std::chrono::steady_clock::now();

// With LANEHOLD_START_TIMING set, says on stderr when a step of the start ended ("scene read", "window open",
// "first frame shown"). One write a line: the scene's step ends on its own thread.
void ReportStartStep(const std::string& step) {
    if (!std::getenv("LANEHOLD_START_TIMING")) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
    std::cerr << ("lanehold: " + step + " " + std::to_string(ms) + " ms after start\n") << std::flush;
}

void ReportFirstFrame(const char* what) {
    static bool told = false;
    if (told) return;
    told = true;
    ReportStartStep(std::string("first frame ") + what);
}

std::shared_ptr<GameScene> LoadScene(const std::string& given) {
    std::string error;
    auto scene = GameScene::Load(ResolveScenePath(given), error);
    if (!scene) std::cerr << "lanehold: " << error << "\n";
    ReportStartStep("scene read");
    return scene;
}

AppHost::SceneBuilder builderOf(std::shared_ptr<GameScene> scene) {
    return [scene](World& w, int index) { scene->build(w, index); };
}

void progressBar(std::ostream& out, double done, double total, bool live) {
    constexpr int kWidth = 30;
    int filled = static_cast<int>(std::lround(std::clamp(done / total, 0.0, 1.0) * kWidth));
    char line[96];
    std::snprintf(line, sizeof line, "[%s%s] %4.1f/%.0f s",
                  std::string(static_cast<size_t>(filled), '#').c_str(),
                  std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, total);
    out << (live ? "\r" : "") << line << std::flush;
}

// The fallback when there is no display: ten seconds of the scene at full speed, a progress bar, a summary.
int PlayHeadless(std::shared_ptr<GameScene> scene, const PlayOptions& options) {
    AppOptions appOptions;
    appOptions.dataDir = options.dataDir;
    appOptions.verbose = options.verbose;
    AppHost app(appOptions, builderOf(scene));
    app.onLaunch = InstallPlatform;
    app.ads.account = loadAdAccount(appOptions.dataDir, options.adAccount, app.log());
    app.holdFrame = HoldFrameForAd;
    app.launch();
    const bool live = isatty(STDOUT_FILENO);
    const int frames = static_cast<int>(kHeadlessSeconds / ScriptRunner::kFrameStep + 0.5);
    for (int i = 0; i < frames && app.running(); ++i) {
        app.frame(ScriptRunner::kFrameStep);
        if (live && i % 30 == 29)
            progressBar(std::cout, (i + 1) * ScriptRunner::kFrameStep, kHeadlessSeconds, true);
        if (app.quitRequested()) break;
    }
    World* w = app.world();
    long long played = w ? w->time().frameCount : 0;
    progressBar(std::cout, static_cast<double>(played) * ScriptRunner::kFrameStep, kHeadlessSeconds, live);
    std::cout << "\n";
    size_t objects = w ? w->objects().size() : 0;
    size_t looks = w ? w->FindObjectsOfType<Look>().size() : 0;
    std::cout << "played " << played << " frames (" << (w ? w->time().time : 0.0) << " s of game time); "
              << objects << " objects in the scene, " << looks << " with a look\n";
    app.quit();
    return 0;
}

using SceneOnTheWay = std::future<std::shared_ptr<GameScene>>;

// No window after all: says why and plays the headless default, unless the scene failed to load (it has said
// why on stderr) and there is nothing to play.
int PlayHeadlessInstead(SceneOnTheWay& loading, const PlayOptions& options, const std::string& why) {
    ReportStartStep("window open");
    std::shared_ptr<GameScene> scene = loading.get();
    if (!scene) return 2;
    std::cout << "lanehold: " << why << "; playing the headless default instead\n";
    if (!options.record.empty()) std::cout << "lanehold: nothing is recorded without a window\n";
    return PlayHeadless(std::move(scene), options);
}

bool envIs(const char* name, std::initializer_list<const char*> values) {
    const char* v = std::getenv(name);
    if (!v) return false;
    for (const char* x : values)
        if (std::strcmp(v, x) == 0) return true;
    return false;
}

// The user's cache folder for what the window bakes once (the font atlas): $XDG_CACHE_HOME/lanehold, else
// ~/.cache/lanehold; none when neither is known.
std::filesystem::path UserCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "lanehold";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "lanehold";
    return {};
}

FrontendOptions frontendOptions(const PlayOptions& o, bool screenshot) {
    FrontendOptions f;
    f.fontAtlases.baked = AssetFolders();  // the build bakes the atlas into its assets (and installs it)
    f.fontAtlases.cache = UserCacheDir();
    f.window.width = o.width;
    f.window.height = o.height;
    f.window.fullscreen = o.fullscreen && !screenshot;
    f.window.vsync = o.vsync && !screenshot;
    f.window.frameCap = o.frameCap;
    f.window.hidden = screenshot;
    f.audio = !screenshot;
    return f;
}

int Screenshot(AppHost& app, Frontend& fe, const PlayOptions& o) {
    const int frames = static_cast<int>(std::lround(std::max(0.0, o.after) / ScriptRunner::kFrameStep));
    for (int i = 0; i < frames && app.running(); ++i) {
        fe.pumpEvents(app.world());
        app.frame(ScriptRunner::kFrameStep);
        if (app.quitRequested()) break;
    }
    if (!app.running() || !app.world()) {
        std::cerr << "lanehold: the app quit before the screenshot\n";
        return 1;
    }
    fe.render(*app.world());
    gl::Finish();
    ReportFirstFrame("rendered");
    std::string error;
    if (!fe.writePng(o.screenshot, error)) {
        std::cerr << "lanehold: " << error << "\n";
        return 1;
    }
    const FrameStats& s = fe.lastFrame();
    std::cout << "lanehold: wrote " << o.screenshot << " (" << s.screenSize.x << "x" << s.screenSize.y << ", "
              << s.drawCalls << " draw calls, " << s.instances << " mesh instances)\n";
    return 0;
}

int WindowLoop(AppHost& app, Frontend& fe, SessionRecorder& recorder, double limitSeconds) {
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    FrameSteps steps;
    double played = 0;
    while (app.running()) {
        recorder.beginFrame();
        if (!fe.pumpEvents(app.world())) break;
        uint64_t now = SDL_GetPerformanceCounter();
        const int ticks = steps.next(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        recorder.frame(ticks);
        app.frame(ReplayStep(ticks));
        played += ReplayStep(ticks);
        if (app.quitRequested() || !app.world()) break;
        fe.render(*app.world());
        fe.present();
        ReportFirstFrame("shown");
        fe.waitForNextFrame();
        if (limitSeconds > 0 && played >= limitSeconds) break;
    }
    app.log().info("the session ended in state hash " + recorder.finish() + " after " +
                   std::to_string(recorder.frames()) + " frames");
    app.quit();
    return 0;
}

}  // namespace

int PlayGame(const PlayOptions& o, const ScriptRunner::StateQueries& queries) {
    // The scene is read and built on a thread while SDL and the window open: they share nothing, and the two
    // are the bulk of a start. Every way out below takes the scene (or its error) before it returns.
    SceneOnTheWay loading = std::async(std::launch::async, LoadScene, o.scene);
    const bool screenshot = !o.screenshot.empty();
    const bool askedOffscreen = envIs("SDL_VIDEODRIVER", {"offscreen", "dummy"});
    if (screenshot && !askedOffscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);

#ifdef __linux__
    // Without a display server to talk to, say so before SDL probes them all and prints its own complaints.
    if (!screenshot && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        return PlayHeadlessInstead(loading, o, "no display found");
    }
#endif
    if (SDL_Init(0) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string why = std::string("no display (") + SDL_GetError() + ")";
        SDL_Quit();
        return PlayHeadlessInstead(loading, o, why);
    }
    // SDL falls back to its offscreen driver when no display answers; that is no window for a player.
    if (!screenshot && !askedOffscreen && HeadlessVideoDriver()) {
        SDL_Quit();
        return PlayHeadlessInstead(loading, o, "no display found");
    }
    struct SdlQuit {
        ~SdlQuit() { SDL_Quit(); }
    } sdlQuit;  // after the window and the mixer have gone
    Frontend fe(frontendOptions(o, screenshot));
    std::string error;
    if (!fe.open(error)) {
        std::cerr << "lanehold: cannot open the window: " << error << "\n";
        if (screenshot) return loading.get() ? 1 : 2;
        return PlayHeadlessInstead(loading, o, "no window");
    }
    ReportStartStep("window open");
    std::shared_ptr<GameScene> scene = loading.get();
    if (!scene) return 2;
    // The window plays through the recorder, writing a file or not: a screenshot plays on its own clock.
    std::unique_ptr<SessionRecorder> recorder = screenshot ? nullptr : std::make_unique<SessionRecorder>();
    AppOptions appOptions;
    appOptions.dataDir = o.dataDir;
    appOptions.manualClock = screenshot;  // a screenshot is the same on every run
    appOptions.clock = recorder ? &recorder->clock : nullptr;
    appOptions.verbose = o.verbose;
    AppHost app(appOptions, builderOf(scene));
    // A machine without sound is no fault of the game: the log file says so, the terminal only if asked.
    if (!fe.audioError().empty()) app.log().info("playing silent (" + fe.audioError() + ")");
    app.ads.account = loadAdAccount(appOptions.dataDir, o.adAccount, app.log());
    // A screenshot plays the same on every host; the window reads the host's network.
    app.ads.followHost = !screenshot;
    app.holdFrame = HoldFrameForAd;
    FrontendHooks hooks;
    hooks.attach = [&fe](World& w) { return fe.attach(w); };
    hooks.sound = &fe.mixer();
    hooks.setFrameCap = [&fe](int cap) { fe.setFrameCap(cap); };
    SessionRecorder* rec = recorder.get();
    app.onLaunch = [hooks, rec](AppHost& a) {
        auto run = InstallFrontendRun(a, hooks);
        if (rec) rec->installed(a);
        return run;
    };
    fe.onFocus = [&app, rec](bool focused) {
        if (rec) rec->appEvent(ReplayOp::Focus, focused);
        app.focus(focused);
    };
    fe.onPause = [&app, rec](bool paused) {
        if (rec) rec->appEvent(ReplayOp::Pause, paused);
        app.pause(paused);
    };
    if (rec) rec->start(app, ResolveScenePath(o.scene).string());

    if (!o.script.empty()) {
        FileText scriptFile = ReadRegularFile(o.script, kScriptMaxBytes);
        if (!scriptFile.ok()) {
            std::cerr << "lanehold: the script '" << o.script << "' " << scriptFile.error << "\n";
            return 2;
        }
        std::istringstream script(scriptFile.text);
        ScriptRunner runner(app, queries, std::cout, std::cerr);
        runner.quitAtEnd = false;  // the window or the screenshot goes on from where the script left the game
        if (int rc = runner.run(script, o.script); rc != 0) return rc;
    }
    if (!app.running()) app.launch();
    if (screenshot) return Screenshot(app, fe, o);
    const std::string recording = o.record.empty() ? SessionRecordingPath(o.dataDir, app.log()) : o.record;
    if (!rec->record(recording, error)) {
        std::cerr << "lanehold: " << error << "\n";
        if (!o.record.empty()) return 2;
    }
    // With an offscreen driver asked for, the loop runs a bounded time: there is nobody to close the window.
    double limit = askedOffscreen ? (o.after > 0 ? o.after : kHeadlessSeconds) : 0.0;
    return WindowLoop(app, fe, *rec, limit);
}

// Its options; `lanehold` without a subcommand plays with their defaults.
Subcommand AddPlayCommand(CLI::App& cli) {
    auto p = std::make_shared<PlayOptions>();
    auto size = std::make_shared<std::string>("540x1170");
    auto* play = cli.add_subcommand("play", "Open the game in a window (the default)");
    play->add_option("--scene", p->scene, "Scene file to play instead of the game's own");
    play->add_option("--screenshot", p->screenshot, "Render offscreen and write a PNG to FILE");
    play->add_option("--after", p->after, "Seconds of play before the screenshot");
    play->add_option("--script", p->script, "Script to play before the screenshot");
    play->add_option("--size", *size, "Window size in pixels, WIDTHxHEIGHT (default 540x1170)")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            return parseSize(s, w, h) ? std::string()
                                      : std::string("expected WIDTHxHEIGHT, such as 540x1170");
        });
    auto* record = play->add_option("--record", p->record,
                                    "Record the session to FILE, for `run --replay` (gzip-compressed text)");
    record->excludes(play->get_option("--screenshot"))->excludes(play->get_option("--script"));
    play->add_flag("--fullscreen", p->fullscreen, "Fill the display");
    play->add_flag("--vsync,!--no-vsync", p->vsync, "Wait for the display's refresh (default on)");
    play->add_option(
            "--fps", p->frameCap,
            "Frame cap until the game applies the one of its settings window: 30, 60 or 120 (default 60)")
        ->check(CLI::IsMember({30, 60, 120}));
    return {play, [p, size](const CommonOptions& common) {
                if (!PreparedDataDir(common.dataDir)) return 2;
                PlayOptions options = *p;
                options.dataDir = common.dataDir.string();
                options.verbose = common.verbose;
                options.adAccount = common.adAccount;
                parseSize(*size, options.width, options.height);
                return Play(options);
            }};
}

}  // namespace lh
