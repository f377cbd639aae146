// `lanehold run`, and the script queries that `lanehold play` hands to its scripts too.
#include <fstream>
#include <iostream>
#include <string>

#include "app/ads_setup.h"
#include "app/commands.h"
#include "app/play_command.h"
#include "app/scene_setup.h"
#include "app/script_runner.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "scene/json_path.h"
#include "scene/scene_dump.h"

namespace lh {

namespace {

nlohmann::json DumpApp(AppHost& app) {
    auto fill = [&app](const World& w) {
        DumpContext ctx = DumpContext::FromWorld(w);
        ctx.clock = formatIso(app.clock().now());
        ctx.store = app.store().entries();
        for (const LogLine& l : app.log().lines()) ctx.log.push_back(l.text);
        for (const auto& e : app.analyticsSeen) ctx.analytics.push_back(nlohmann::json::parse(e.dump()));
        return ctx;
    };
    if (World* w = app.world()) {
        DumpContext ctx = fill(*w);
        ctx.platform = PlatformState(*w);
        return DumpState(*w, ctx);
    }
    World empty;  // between app runs: the store and the clock, with no scene
    nlohmann::json state = DumpState(empty, fill(empty));
    return state;
}

ScriptRunner::StateQueries Queries() {
    ScriptRunner::StateQueries q;
    q.dump = DumpApp;
    q.at = [](const nlohmann::json& root, const std::string& path, std::string& error) {
        JsonLookup r = JsonAt(root, path);
        if (!r.ok()) {
            error = r.error;
            return nlohmann::json();
        }
        return *r.value;
    };
    q.literal = [](const std::string& text, std::string& error) {
        LiteralParse p = ParseLiteral(text);
        error = p.error;
        return p.value;
    };
    q.compare = [](const nlohmann::json& actual, const std::string& op, const nlohmann::json& expected) {
        auto o = ParseCompareOp(op);
        return o && Compare(actual, *o, expected);
    };
    return q;
}

std::shared_ptr<GameScene> LoadOrReport(const std::string& given) {
    std::string error;
    auto scene = GameScene::Load(ResolveScenePath(given), error);
    if (!scene) std::cerr << "lanehold: " << error << "\n";
    return scene;
}

}  // namespace

int RunScript(const RunOptions& options) {
    // The scene is validated before anything is read from or written to the save store.
    auto scene = LoadOrReport(options.scene);
    if (!scene) return 2;
    std::ifstream script(options.script);
    if (!script) {
        std::cerr << "lanehold: cannot read the script '" << options.script << "'\n";
        return 2;
    }
    AppOptions appOptions;
    appOptions.dataDir = options.dataDir;
    appOptions.seed = options.seed;
    appOptions.manualClock = true;
    AppHost app(appOptions, [scene](World& w, int index) { scene->build(w, index); });
    app.onLaunch = InstallPlatform;
    app.ads.account = loadAdAccount(appOptions.dataDir, options.adAccount, app.log());
    app.holdFrame = HoldFrameForAd;
    ScriptRunner runner(app, Queries(), std::cout, std::cerr);
    return runner.run(script, options.script);
}

int Play(const PlayOptions& options) { return PlayGame(options, Queries()); }

const char* ScriptHelp() {
    static const std::string text = std::string(R"(Script language: one command a line; # starts a comment.
App runs:
  launch                  start a new app run (class-wide values reset) and load scene 0
  quit                    the app quits normally: its quit events run, the store is closed
  kill                    the process dies without any event; what the store holds stays
Time:
  frames N                N frames of 1/60 s real time
  wait S                  round(S*60) frames
Touch:
  tap X Y [N]             a finger on screen pixel X,Y ()") + std::to_string(Screen::kDefaultWidth) + "x" +
                                            std::to_string(Screen::kDefaultHeight) + R"( headless) for N frames, lifted after them
  touch CLASS [N]         a finger for N frames where the oldest live object with a CLASS component is drawn
  press PATH              a tap at the centre of the UI object at PATH
                          Fingers land as in the window: one near a control smaller than )" +
                          std::to_string(static_cast<int>(Ui::kMinTargetDp)) + R"( dp is led onto it.
Calls and keys:
  call CLASS.OP [ARG]     invoke a public operation on the single object of CLASS
  call CLASS[N].OP [ARG]  ... on its N-th instance in scene order (from 0)
  key back | key N        that key goes down in the next frame
Saved state:
  store set KEY VALUE     5 an integer, 5.0 a float, "x" a text
  store delete KEY
Clock and app events:
  clock +S | clock set YYYY-MM-DD HH:MM:SS
  app pause|resume|focus|blur
  social fail on|off      the social SDK's initialisation fails (holds across launches)
)" + AdsScriptHelp() + R"(
State:
  dump [FILE]             the state as JSON (stdout or FILE)
  expect PATH OP VALUE    OP is == != < <= > >=; VALUE a number, "text", true, false or null
  repeat N COMMAND...     run one command N times
Exit codes: 0 ok, 1 a failed expect, 2 an error in the script or the scene.)";
    return text.c_str();
}

}  // namespace lh
