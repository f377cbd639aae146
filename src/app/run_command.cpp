// `lanehold run` and its options, and the script queries that `lanehold play` hands to its scripts too.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "app/ads_setup.h"
#include "app/commands.h"
#include "app/play_command.h"
#include "app/replay_player.h"
#include "app/scene_setup.h"
#include "app/script_queries.h"
#include "app/script_runner.h"
#include "app/state_hash.h"
#include "platform/json_text.h"
#include "scene/json_path.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

namespace lh {

namespace {

// Null once the reason has been printed; the caller then only has to return 2.
std::shared_ptr<GameScene> LoadOrReport(const std::string& given) {
    std::string error;
    auto scene = GameScene::Load(ResolveScenePath(given), error);
    if (!scene) std::cerr << "lanehold: " << error << "\n";
    return scene;
}

}  // namespace

// A CLI11 check: an empty string accepts the value, any other text is the error shown to the user.
std::string CheckSeed(const std::string& text) {
    uint64_t seed = 0;
    const char* end = text.data() + text.size();
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    // The whole text must be used up and fit in 64 bits: "007" passes, "12x" stops before the end,
    // and 18446744073709551616, one above the largest, comes back as out of range.
    auto [p, ec] = std::from_chars(text.data(), end, seed);
    if (digits && ec == std::errc() && p == end) return "";
    return "'" + text + "' is not a seed: a whole number from 0 to " +
           std::to_string(std::numeric_limits<uint64_t>::max());
}

// Returns 2 when the scene or the script cannot be loaded, otherwise the script runner's own code.
int RunScript(const RunOptions& options) {
    // The scene is validated before anything is read from or written to the save store.
    auto scene = LoadOrReport(options.scene);
    if (!scene) return 2;
    // Read in full before the AppHost is made, so a script that cannot be read ends the command
    // without starting the app on the data folder.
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
    // With --hash the runner must leave the app running, or the state would be gone before it is
    // hashed; the quit is then done further down.
    runner.quitAtEnd = !options.hash;
    const int code = runner.run(script, options.script);
    // A script that stopped on an error has no state worth a hash.
    if (!options.hash || code == 2) {
        // Covers a hashed script that stopped on an error, where the runner was told not to quit.
        // The test skips an app that has ended already.
        if (app.running()) app.quit();
        return code;
    }
    // The hash comes before the quit. When no world is left, an empty one is hashed instead, as in
    // HashNow of the replay, so a hash line is printed either way. Codes other than 2 still get
    // their hash and are returned unchanged.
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

// CLI11 writes the parsed values straight into the fields of `run` and `replay`, after this
// function has returned. They are shared pointers that the returned callback also holds, so they
// live until the command runs.
Subcommand AddRunCommand(CLI::App& cli) {
    auto run = std::make_shared<RunOptions>();
    auto replay = std::make_shared<ReplayOptions>();
    auto* cmd = cli.add_subcommand(
        "run",
        "Play a script or a recorded session headless: taps, presses, waits, dumps and checks of state");
    auto* script = cmd->add_option("--script", run->script, "The script file")->check(CLI::ExistingFile);
    auto* replayFile =
        cmd->add_option("--replay", replay->file,
                        "A session recorded by `play --record` instead of a script: played to its end")
            ->check(CLI::ExistingFile)
            ->excludes(script);
    script->excludes(replayFile);
    // 0 is allowed and applies no event, so a dump then shows the state just after the launch.
    cmd->add_option("--until", replay->until, "With --replay: stop after FRAME frames")
        ->check(CLI::NonNegativeNumber)
        ->needs(replayFile);
    // Must be above zero when given; the default of 0 means that no such lines are printed.
    cmd->add_option("--hash-every", replay->hashEvery,
                    "With --replay: print the state hash every N frames, to find where two builds part")
        ->check(CLI::PositiveNumber)
        ->needs(replayFile);
    cmd->add_option("--dump", replay->dump,
                    "With --replay: write the state dump at the end to FILE (- for the terminal)")
        ->needs(replayFile);
    // Not accepted with a replay, which takes its seed from the recording's header.
    cmd->add_option("--seed", run->seed, "Seed of the random numbers (default 1)")
        ->check(CheckSeed)
        ->excludes(replayFile);
    // This option, --data-dir and --hash serve both kinds of run: they are parsed into `run` and
    // copied to the replay's options in the callback.
    cmd->add_option("--scene", run->scene,
                    "Scene file instead of the game's own (relative to the working folder)");
    auto* dataDir = cmd->add_option("--data-dir", run->dataDir, "Folder of the save data for this run");
    cmd->add_flag("--hash", run->hash,
                  "Print a hash of the state at the end (the clock starts at 2026-03-01 12:00 UTC); a replay "
                  "played to its end must end in the session's own");
    cmd->footer(ScriptRunner::help());
    return {cmd, [run, replay, dataDir, script, replayFile](const CommonOptions& common) {
                // count() tells whether an option was on the command line, which its value alone
                // would not show. --replay excludes --script, so at most one of the two branches
                // applies.
                if (replayFile->count() > 0) {
                    ReplayOptions options = *replay;
                    options.hash = run->hash;
                    options.scene = run->scene;
                    options.verbose = common.verbose;
                    // A replay plays in a folder of its own unless one is named.
                    if (dataDir->count() > 0)
                        options.dataDir = run->dataDir;
                    else if (common.dataDirGiven)
                        options.dataDir = common.dataDir.string();
                    return RunReplay(options);
                }
                // Neither option can be marked as required, since either will do, so having
                // neither is caught here.
                if (script->count() == 0) {
                    std::cerr << "lanehold: run needs --script FILE or --replay FILE\n";
                    return 2;
                }
                RunOptions options = *run;
                // The command's own --data-dir wins over the common one. Unlike a replay, a script
                // falls back to the common folder even when nobody named it, so it then plays on
                // the save kept there.
                const std::filesystem::path data =
                    dataDir->count() > 0 ? std::filesystem::path(run->dataDir) : common.dataDir;
                if (!PreparedDataDir(data)) return 2;
                options.dataDir = data.string();
                options.verbose = common.verbose;
                options.adAccount = common.adAccount;
                return RunScript(options);
            }};
}

}  // namespace lh
