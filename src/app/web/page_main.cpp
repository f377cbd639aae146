// The game's page (the browser build's `lanehold`, build-web/index.html): the app on the page's canvas, one
// app frame per animation frame, its save on /data (IndexedDB, web/persist.js) copied out after every frame
// whose writes completed and when the page is hidden. Module.lanehold (web/page.js) also answers the page's
// tests: query(PATH) reads the live state as a script's `expect` does, where(WHAT) the point a finger must
// land on to press the control at a path, touch the first object of a class ("class:Enemy") or close the ad
// on screen ("ad:close"), in CSS pixels of the canvas; crowd(CLASS, N) clones the first live object of a
// class N times, for measuring; back() is the back key, playAgain() the tap after the app quit.
// downloadRecording() offers the session so far as a recording (lanehold.lhr), which `lanehold run --replay`
// plays on the desktop to the state the page was in.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ads_setup.h"
#include "app/frontend_run.h"
#include "app/replay_recorder.h"
#include "app/scene_setup.h"
#include "app/script_queries.h"
#include "app/touch_points.h"
#include "frontend/ad_view.h"
#include "frontend/web_analytics.h"
#include "frontend/web_audio.h"
#include "frontend/web_frontend.h"
#include "platform/store/sqlite_store.h"

namespace lh {

namespace {

constexpr const char* kScene = "/assets/scene.json";
constexpr const char* kFont = "/fonts/DejaVuSans.ttf";
constexpr const char* kDataDir = "/data";
// The session's recording, in the page's memory (not kept with the save).
constexpr const char* kRecording = "/tmp/session.lhr";

// Where the page's sound and analytics attach: Web Audio from the synthesised clips, started by the first
// touch; every analytics line also to the console, and /data/analytics.jsonl offered as a download.
struct PageOutputs {
    FrontendSound* sound = nullptr;
    Analytics::LineSink analytics;
};
PageOutputs MakePageOutputs() {
    static WebAudio sound;  // the page's one audio context, made on the first touch
    OfferAnalyticsDownload(std::filesystem::path(kDataDir) / Analytics::kFileName);
    return {&sound, BrowserConsoleSink()};
}

struct Page {
    PageOutputs outputs = MakePageOutputs();
    SessionRecorder recorder;  // the page reads its clock through it and records what came in
    FrameSteps steps;
    std::shared_ptr<GameScene> scene;
    std::unique_ptr<AppHost> app;
    std::unique_ptr<WebFrontend> fe;
    ScriptRunner::StateQueries queries = ScriptQueries();
    double lastMs = 0;
    const SqliteStore* copiedStore = nullptr;  // the store and its count of completed writes at the last copy
    uint64_t copiedWrites = 0;
    bool shown = false;
    long long frames = 0;
};

Page* page = nullptr;

// Asks web/persist.js for a copy of /data once the store has completed writes since the last one.
void PersistWrites(Page& p) {
    if (!p.app->running()) return;
    const auto* store = dynamic_cast<const SqliteStore*>(&p.app->store());
    if (!store || (store == p.copiedStore && store->completedWrites() == p.copiedWrites)) return;
    p.copiedStore = store;
    p.copiedWrites = store->completedWrites();
    EM_ASM(Module.lanehold.persist());
}

void Frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    const double now = emscripten_get_now();
    if (!p.app->running()) {
        p.lastMs = now;
        return;
    }
    // A tab in the background gets no frames: its return is not played as one long frame.
    const int ticks = p.steps.next(std::max(0.0, (now - p.lastMs) / 1000.0));
    p.lastMs = now;
    p.recorder.beginFrame();
    p.fe->fitCanvas();
    p.recorder.frame(ticks);
    p.app->frame(ReplayStep(ticks));
    const double played = emscripten_get_now();
    if (p.app->quitRequested()) {
        // A page cannot close its tab: the app that quits (the back key, the phone's back gesture) ends its
        // run, its quit's writes (the checkpoint) are copied out, and the page says "tap to play again";
        // that tap launches the app again (lanehold_play_again), as opening it on a phone would.
        p.recorder.appQuit();
        p.app->quit();
        p.fe->setWorld(nullptr);
        EM_ASM({
            Module.lanehold.persist();
            Module.lanehold.ended();
        });
        return;
    }
    PersistWrites(p);
    World* world = p.app->world();
    p.fe->setWorld(world);
    if (!world) return;
    p.fe->render(*world);
    if (p.fe->present() && !p.shown) {
        p.shown = true;
        EM_ASM(Module.lanehold.shown = performance.now());
    }
    ++p.frames;
    // What the frames cost, summed: the game's step and the drawing (the GL calls; the GPU's work shows only
    // in the frame rate).
    EM_ASM(
        {
            var l = Module.lanehold;
            l.frames = $0;
            l.stepMs += $1;
            l.drawMs += $2;
        },
        static_cast<double>(p.frames), played - now, emscripten_get_now() - played);
}

const char* Answer(const nlohmann::ordered_json& j) {
    static std::string out;
    out = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return out.c_str();
}

const char* Refuse(const std::string& error) {
    return Answer(nlohmann::ordered_json{{"error", error}});
}

}  // namespace

}  // namespace lh

// {"value": V} at PATH of the live state, or {"error": why}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanehold_query(const char* path) {
    using namespace lh;
    if (!page || !page->app->running()) return Refuse("the app is not running");
    std::string error;
    nlohmann::ordered_json v = page->queries.at(*page->app, path, error);
    if (!error.empty()) return Refuse(error);
    return Answer(nlohmann::ordered_json{{"value", std::move(v)}});
}

// {"x": X, "y": Y} in CSS pixels of the canvas for a control's path, "class:NAME" or "ad:close" (the ad
// view's close button), or {"error": why}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanehold_where(const char* what) {
    using namespace lh;
    if (!page || !page->app->world()) return Refuse("the app is not running");
    const std::string w = what;
    std::string error;
    World& world = *page->app->world();
    std::optional<glm::vec2> at;
    if (w == "ad:close") {
        // The ad view's close button, where it stands whether an ad is on screen or not.
        const GameView& view = page->fe->view();
        const glm::vec4 r = LayoutAdView(glm::vec2(view.drawable()), view.dp()).close;
        at = glm::vec2(r.x + r.z / 2, r.y + r.w / 2);
    } else {
        at = w.rfind("class:", 0) == 0 ? TouchPointOf(world, w.substr(6), error)
                                       : PressPointOf(world, w, error);
    }
    if (!at) return Refuse(error);
    const double css = page->fe->pixelsPerCss();
    return Answer(nlohmann::ordered_json{{"x", at->x / css}, {"y", at->y / css}});
}

// The phone's back gesture (the page's history going back) is the game's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void lanehold_back() {
    using namespace lh;
    if (!page || !page->app->running()) return;
    page->fe->key("GoBack", true, false);
    page->fe->key("GoBack", false, false);
}

// After the app quit: a new app run, as when the player opens the game again.
extern "C" EMSCRIPTEN_KEEPALIVE void lanehold_play_again() {
    using namespace lh;
    if (!page || page->app->running()) return;
    page->recorder.beginFrame();
    page->recorder.appLaunch();
    page->app->launch();
    page->fe->setWorld(page->app->world());
    page->fe->view().redraw();
}

// The recording of the session so far, ending in the state the page is in now ("" when none is made).
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanehold_recording() {
    static std::string text;
    text = lh::page ? lh::page->recorder.snapshot() : "";
    return text.c_str();
}

// Clones the first live object of a class `count` times where it stands, as a spawn point would bring them
// (the page's measurements: a crowd of enemies on the field). {"objects": N live of that class} or {"error"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanehold_crowd(const char* className, int count) {
    using namespace lh;
    if (!page || !page->app->world()) return Refuse("the app is not running");
    if (count < 0 || count > 1000) return Refuse("a crowd is 0 to 1000 objects");
    World& world = *page->app->world();
    std::string error;
    GameObject* original = FirstLiveObjectOf(world, className, error);
    if (!original) return Refuse(error);
    const glm::vec3 at = original->transform().position();
    const glm::quat turn = original->transform().rotation();
    for (int i = 0; i < count; ++i) world.Instantiate(*original, at, turn);
    return lanehold_query((std::string("counts.") + className).c_str());
}

int main() {
    using namespace lh;
    static Page p;
    std::string error;
    p.scene = GameScene::Load(kScene, error);
    if (!p.scene) {
        std::cerr << "lanehold: " << error << "\n";
        EM_ASM({ Module.lanehold.fail(UTF8ToString($0)); }, error.c_str());
        return 1;
    }
    p.fe = std::make_unique<WebFrontend>(p.outputs.sound);
    if (!p.fe->open(kFont, error)) {
        std::cerr << "lanehold: " << error << "\n";
        EM_ASM({ Module.lanehold.fail(UTF8ToString($0)); }, error.c_str());
        return 1;
    }
    AppOptions options;
    options.dataDir = kDataDir;
    options.clock = &p.recorder.clock;
    auto scene = p.scene;
    p.app = std::make_unique<AppHost>(options, [scene](World& w, int index) { scene->build(w, index); });
    AppHost& app = *p.app;
    app.ads.account = loadAdAccount(options.dataDir, AdAccountFlags{}, app.log());
    app.ads.followHost = true;
    app.holdFrame = HoldFrameForAd;
    app.analyticsLines = p.outputs.analytics;
    FrontendHooks hooks;
    hooks.attach = [](World& w) { return page->fe->attach(w); };
    hooks.sound = p.outputs.sound;
    // The display's refresh paces the frames: a cap of 30 takes every second one.
    hooks.setFrameCap = [](int cap) { emscripten_set_main_loop_timing(EM_TIMING_RAF, cap == 30 ? 2 : 1); };
    app.onLaunch = [hooks](AppHost& a) {
        auto run = InstallFrontendRun(a, hooks);
        page->recorder.installed(a);
        return run;
    };
    // The app events may write (the research checkpoint on pause): their writes are copied out at once,
    // since a hidden page may get no further frame.
    p.fe->onFocus = [](bool focused) {
        page->recorder.appEvent(ReplayOp::Focus, focused);
        page->app->focus(focused);
        PersistWrites(*page);
    };
    p.fe->onPause = [](bool paused) {
        page->recorder.appEvent(ReplayOp::Pause, paused);
        page->app->pause(paused);
        PersistWrites(*page);
    };
    page = &p;
    p.recorder.start(app, kScene);
    app.launch();
    if (!p.recorder.record(kRecording, error)) std::cerr << "lanehold: " << error << "\n";
    // Module.lanehold.downloadRecording(): the recording offered as a download (as the analytics log is), its
    // text returned.
    EM_ASM({
        Module.lanehold.downloadRecording = function() {
            var text = Module.ccall('lanehold_recording', 'string', [], []);
            Module.lanehold.offerDownload('lanehold.lhr', text, 'text/plain');
            return text;
        };
    });
    p.lastMs = emscripten_get_now();
    emscripten_set_main_loop_arg(Frame, &p, 0, false);
    return 0;
}
