// The headless script runner behind `lanehold run --script`: one command a line, played against the app
// as a user would, with checks of the state dump. Exit codes: 0 all well, 1 a failed expect, 2 an error in
// the script itself (unknown command, a number out of range, a call or press that finds nothing, a dump
// that cannot be written). Numbers a command cannot hold are refused, never wrapped.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_host.h"
#include "app/script_help.h"
#include "platform/files/regular_file.h"

namespace lh {

// The largest script file read; far beyond any play, small enough that a wrong file is refused at once.
inline constexpr size_t kScriptMaxBytes = size_t{16} << 20;

class ScriptRunner {
public:
    // What the runner needs from the state machinery: the dump, path queries with comparisons, scenes.
    struct StateQueries {
        std::function<nlohmann::ordered_json(AppHost&)> dump;
        // The value at `path` of the live state, as the dump would show it (null when missing); sets `error`
        // for a malformed path. It need not build the whole dump.
        std::function<nlohmann::ordered_json(AppHost&, const std::string& path, std::string& error)> at;
        // Parses an expected value literal; sets `error` when it is none.
        std::function<nlohmann::ordered_json(const std::string& literal, std::string& error)> literal;
        // OP is one of == != < <= > >= contains.
        std::function<bool(const nlohmann::ordered_json& actual, const std::string& op,
                           const nlohmann::ordered_json& expected)>
            compare;
        // Reads and validates a scene file for the following launches; an empty builder and `error` when the
        // file cannot be played. "" names the default scene.
        std::function<AppHost::SceneBuilder(const std::filesystem::path& file, std::string& error)> scene;
        // Where `scene @NAME` looks: the folder of the default scene.
        std::function<std::filesystem::path()> assetsDir;
    };

    ScriptRunner(AppHost& app, StateQueries queries, std::ostream& out, std::ostream& err);

    // Runs the whole script; returns the exit code. A script run alone ends by quitting the app; one that
    // prepares a window or a screenshot leaves it running (`quitAtEnd` false).
    int run(std::istream& script, const std::string& scriptName);
    bool quitAtEnd = true;

    static constexpr double kFrameStep = 1.0 / 60.0;
    // The most frames one command plays (frames, wait, tap), and the most runs of a repeat.
    static constexpr long long kMaxCount = 2147483647;

    // Splits a line into words; "quoted text" and [..] / {..} stay one word with their quotes and brackets,
    // # starts a comment outside them.
    static std::vector<std::string> tokenize(const std::string& line, std::string& error);

    // The script language as `lanehold run --help` shows it, from the parser's own table of commands.
    static std::string help();

private:
    enum class Result { Ok, ExpectFailed, ScriptError };
    struct Command {
        std::string name;     // the line's first word
        std::string section;  // the heading of the help its lines go under
        std::vector<ScriptHelpLine> help;
        Result (ScriptRunner::*run)(const std::vector<std::string>& words);
    };
    static const std::vector<Command>& commands();

    Result exec(const std::vector<std::string>& words);
    Result fail(const std::string& message);

    Result cmdLaunch(const std::vector<std::string>& w);
    Result cmdQuit(const std::vector<std::string>& w);  // quit and kill
    Result cmdFramesLine(const std::vector<std::string>& w);
    Result cmdWait(const std::vector<std::string>& w);
    Result cmdFrames(long long n);
    Result cmdCall(const std::vector<std::string>& w);
    Result cmdStore(const std::vector<std::string>& w);
    Result cmdClock(const std::vector<std::string>& w);
    Result cmdApp(const std::vector<std::string>& w);
    Result cmdDump(const std::vector<std::string>& w);
    Result cmdExpect(const std::vector<std::string>& w);
    Result cmdLet(const std::vector<std::string>& w);
    Result cmdScene(const std::vector<std::string>& w);
    Result cmdScreen(const std::vector<std::string>& w);
    // A PATH word with each $NAME replaced by its whole number or text: objects["#$enemy"].
    bool expandPath(const std::string& word, std::string& out, std::string& error) const;
    // A VALUE word: $NAME, $NAME+N, $NAME-N, or a literal.
    bool valueOf(const std::string& word, nlohmann::ordered_json& out, std::string& error) const;
    Result cmdTap(const std::vector<std::string>& w);
    Result cmdTouch(const std::vector<std::string>& w);
    Result cmdPress(const std::vector<std::string>& w);
    Result cmdKey(const std::vector<std::string>& w);
    Result cmdSocial(const std::vector<std::string>& w);
    Result cmdRepeat(const std::vector<std::string>& w);
    Result cmdAds(const std::vector<std::string>& w);  // ad, ads and net
    Result holdFinger(float x, float y, int frames);
    Result needRunning(const char* what);

    AppHost& app_;
    StateQueries q_;
    std::ostream& out_;
    std::ostream& err_;
    std::string scriptName_;
    std::filesystem::path scriptDir_;
    std::map<std::string, nlohmann::ordered_json> vars_;  // set by `let`, for the whole script
    int lineNo_ = 0;
    std::string lineText_;
    std::string error_;
};

}  // namespace lh
