// `lanehold run`, and the script queries that `lanehold play` hands to its scripts too.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/ads_setup.h"
#include "app/commands.h"
#include "app/play_command.h"
#include "app/scene_setup.h"
#include "app/script_queries.h"
#include "app/script_runner.h"
#include "app/state_hash.h"
#include "platform/json_text.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "scene/json_path.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

namespace lh {

namespace {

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
    FileText scriptFile = ReadRegularFile(options.script, kScriptMaxBytes);
    if (!scriptFile.ok()) {
        std::cerr << "lanehold: the script '" << options.script << "' " << scriptFile.error << "\n";
        return 2;
    }
    std::istringstream script(scriptFile.text);
    AppOptions appOptions;
    appOptions.dataDir = options.dataDir;
    appOptions.seed = options.seed;
    appOptions.manualClock = true;
    appOptions.verbose = options.verbose;
    AppHost app(appOptions, [scene](World& w, int index) { scene->build(w, index); });
    app.onLaunch = InstallPlatform;
    // A hashed play must not depend on the day it runs: 2026-03-01 12:00:00 UTC, unless the script sets it.
    if (options.hash && app.manualClock())
        app.manualClock()->set(std::chrono::sys_seconds{std::chrono::seconds{1772366400}});
    app.ads.account = loadAdAccount(appOptions.dataDir, options.adAccount, app.log());
    app.holdFrame = HoldFrameForAd;
    ScriptRunner runner(app, ScriptQueries(), std::cout, std::cerr);
    runner.quitAtEnd = !options.hash;
    const int code = runner.run(script, options.script);
    // A script that stopped on an error has no state worth a hash.
    if (!options.hash || code == 2) {
        if (app.running()) app.quit();
        return code;
    }
    if (World* w = app.world()) {
        std::cout << "hash " << StateHash(*w, app) << "\n";
        app.quit();
    } else {
        World empty;
        std::cout << "hash " << StateHash(empty, app) << "\n";
    }
    return code;
}

int Play(const PlayOptions& options) {
    return PlayGame(options, ScriptQueries());
}

const char* ScriptHelp() {
    static const std::string text =
        std::string(R"(Script language: one command a line; # starts a comment.
App runs:
  launch                  start a new app run (class-wide values reset) and load scene 0
  quit                    the app quits normally: its quit events run, the store is closed
  kill                    the process dies without any event; what the store holds stays
  scene FILE              the scene of the next launches: FILE beside the script, @NAME in the game's
                          assets (scene @scene-director.json), or default
  screen WxH | default    the headless screen of the next launches, in pixels (default )") +
        std::to_string(Screen::kDefaultWidth) + "x" + std::to_string(Screen::kDefaultHeight) + R"()
Time:
  frames N                N frames of 1/60 s real time
  wait S                  round(S*60) frames
Touch:
  tap X Y [N]             a finger on screen pixel X,Y for N frames, then lifted (one frame more: the
                          lift lands, so a button's click has happened when the next line runs)
  touch CLASS [N]         a finger for N frames where the oldest live object with a CLASS component is drawn
  press PATH              a tap at the centre of the UI object at PATH; an error when it is hidden
                          Fingers land as in the window: one near a control smaller than )" +
        std::to_string(static_cast<int>(Ui::kMinTargetDp)) + R"txt( dp is led onto it.
Calls and keys:
  call CLASS.OP [ARG...]  invoke a public operation on the single object of CLASS, with its arguments
  call CLASS[N].OP [ARG...]  ... on its N-th instance in scene order (from 0)
                          A call needs a component that has been created (its object was active once).
  key back | key N        that key goes down in the next frame
Saved state:
  store set KEY VALUE     5 an integer, 5.0 a float, "x" a text
  store delete KEY
Clock and app events:
  clock +S | clock -S | clock set YYYY-MM-DD HH:MM:SS   (the clock stays within the years 1970 to 9999)
  app pause|resume|focus|blur
  social fail on|off      the social SDK's initialisation fails (holds across launches)
)" + AdsScriptHelp() + R"(
State:
  dump [FILE]             the state as JSON (stdout or FILE; a relative FILE from the folder you started in)
  expect PATH OP VALUE    OP: == != < <= > >= contains
                          VALUE: a number, "text", true, false, null, [list], {record}, or $NAME,
                          $NAME+N, $NAME-N
                          contains: a text holds a text, or a list holds an entry == VALUE
  let NAME PATH           remember the value at PATH now, as $NAME for later expects and paths
  repeat N COMMAND...     run one command N times
Paths: objects["Canvas/Panel"].Text.text  objects["#42"] (an object by its id)  single.Wallet._money
  all.Enemy[0]  statics["Spawn.isStop"]  store._money  analytics[-1].params.level_number
  counts.CLASS counts the objects active in the hierarchy with a CLASS component; countsAll.CLASS every one
  that all.CLASS lists (inactive ones too). A missing key reads null. An object's id (objects[P].id) is
  never reused in an app run, while the #2 of a repeated path moves on when an older one goes.
  A $NAME in a path is replaced by its whole number or text: let e objects["Enemy01(Clone)"].id, then
  expect objects["#$e"].Enemy._health > 0.
  The analytics events keep their parameters' order; analytics[-1].keys lists it.
Numbers out of range (frames 2147483648, an argument beyond 32 bits) are errors, never wrapped.
Exit codes: 0 ok, 1 a failed expect, 2 an error in the script or the scene.)txt";
    return text.c_str();
}

}  // namespace lh
