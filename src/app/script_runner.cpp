/*
 * Runs a script of one command a line against an AppHost. run() cuts a line into words, exec()
 * finds the first word in the command table and calls the member function listed there, and the
 * Result that comes back decides the exit code: a script error stops the script, a failed expect
 * lets it go on. State is read through the StateQueries handed to the constructor; 'let' keeps
 * such values in vars_, where valueOf() and expandPath() find them for later lines. The commands
 * that let time pass step the app through cmdFrames(), and those that need a world first check
 * that the app is running.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/ads_setup.h"
#include "engine/registry.h"
#include "platform/json_text.h"
#include "platform/log/log.h"
#include "platform/screen/screen.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {

// Takes the text only as a whole: "5.0" stops at the dot and fails, which lets cmdStore tell an
// integer from a float. A leading '+', a space or a value beyond 64 bits fails as well.
bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars accepts "inf" and "nan", so isfinite is what keeps them out; "1e999" already fails as
// out of range. As in parseInt, a leading '+' is refused.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A 32-bit float that is not infinite once narrowed.
bool parseFloat32(const std::string& s, float& out) {
    double d = 0;
    // The range is tested on the double because converting one that is too large to float is
    // undefined. 1e39 is refused, while a tiny 1e-50 passes and becomes 0.
    if (!parseDouble(s, d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// Accepts the same characters that expandPath and valueOf gather after a '$'; a looser rule here
// would let 'let' store names that those two could not find again.
bool isName(const std::string& s) {
    // The casts matter where char is signed: a byte of a UTF-8 letter would be negative, and
    // isalpha is undefined for that.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// The clock stays within the years a saved date-time text can hold.
constexpr double kClockMin = 0.0;             // 1970-01-01 00:00:00 UTC
constexpr double kClockMax = 253402300799.0;  // 9999-12-31 23:59:59 UTC

bool isQuoted(const std::string& s) {
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one.
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}
// Takes off the outer quotes and nothing else; a word without them comes back unchanged. Escapes
// need no work here, since tokenize has already put the escaped character in the place of its
// backslash.
std::string unquote(const std::string& s) {
    return isQuoted(s) ? s.substr(1, s.size() - 2) : s;
}

// "Class.Op" or "Class[N].Op".
struct CallTarget {
    std::string className;
    // -1 means no [N] was written, and cmdCall then insists on a single instance.
    int index = -1;
    std::string op;
};

bool parseCallTarget(const std::string& s, CallTarget& t, std::string& error) {
    // The last dot splits the class from the operation, so "A.B.Run" gives class "A.B" and
    // operation "Run". A dot at either end would leave one half empty and is refused.
    auto dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) {
        error = "expected CLASS.OPERATION or CLASS[N].OPERATION, got '" + s + "'";
        return false;
    }
    std::string head = s.substr(0, dot);
    t.op = s.substr(dot + 1);
    auto br = head.find('[');
    if (br == std::string::npos) {
        t.className = head;
        return true;
    }
    long long n = 0;
    // For "Enemy[2].Hit" the head is "Enemy[2]" with br 5 and size 8, so one character from
    // position 6 is read: "2". The ']' test must come first: for a head like "Enemy[" the length
    // size - br - 2 would wrap below zero. "Enemy[]" gives empty text, which parseInt refuses.
    if (head.back() != ']' || !parseInt(head.substr(br + 1, head.size() - br - 2), n) || n < 0 ||
        n > INT_MAX) {
        error = "bad instance index in '" + s + "': a whole number from 0 to " + std::to_string(INT_MAX);
        return false;
    }
    // The class name is not checked here; cmdCall looks it up in the registry.
    t.className = head.substr(0, br);
    t.index = static_cast<int>(n);
    return true;
}

const char* argKindText(ArgKind k) {
    switch (k) {
        case ArgKind::Int:
            return "integer";
        case ArgKind::Float:
            return "number";
        case ArgKind::Bool:
            return "true/false";
        case ArgKind::String:
            return "text";
        case ArgKind::None:
            break;
    }
    return "none";
}

// Words the argument list for cmdCall's count error: an Int and a Bool give "integer, true/false".
std::string argKindsText(const std::vector<ArgKind>& kinds) {
    if (kinds.empty()) return "none";
    std::string out;
    for (ArgKind k : kinds) out += (out.empty() ? "" : ", ") + std::string(argKindText(k));
    return out;
}

// Whether the object, or one above it, is being destroyed.
bool goneObject(const GameObject* o) {
    for (; o; o = o->parent())
        if (o->isDestroyed()) return true;
    return false;
}

// Instances of a class in scene order, inactive objects included, templates and destroyed objects never
// (as the dump's all.CLASS lists them).
std::vector<Component*> instancesOf(World& w, const std::string& cls) {
    // The position in this list is the N of CLASS[N]. Inactive objects take a place too, and an
    // object with two components of the class takes two. The pointers are borrowed from the
    // objects, so use the list at once and do not keep it over a frame.
    std::vector<Component*> out;
    for (GameObject* o : w.objects()) {
        if (goneObject(o)) continue;
        for (const auto& c : o->components())
            if (cls == c->className()) out.push_back(c.get());
    }
    return out;
}

}  // namespace

// The streams are held by reference, so they must outlive the runner.
ScriptRunner::ScriptRunner(AppHost& app, StateQueries queries, std::ostream& out, std::ostream& err)
    : app_(app), q_(std::move(queries)), out_(out), err_(err) {}

// Quote marks stay in the word, which is how later code tells the text "5" from the number 5.
// `store set k "a b" # note` gives four words, the last one "a b" with its quotes. The error is
// written only on failure, so the caller must pass in an empty string.
std::vector<std::string> ScriptRunner::tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false, inQuote = false;
    int depth = 0;  // inside [...] or {...}: a list or a record literal stays one word, spaces and all
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuote) {
            cur += c;
            // The backslash was just appended and is now overwritten by the character after it.
            // That character skips the closing-quote test, so \" stays inside the text. A
            // backslash at the very end of the line is kept, and the quote then counts as
            // unterminated.
            if (c == '\\' && i + 1 < line.size()) {
                cur.back() = line[++i];
            } else if (c == '"') {
                inQuote = false;
            }
            continue;
        }
        // Quoted text was dealt with above, so the '#' of objects["#42"] does not start a comment.
        // Outside quotes and brackets it does so even in the middle of a word.
        if (c == '#' && depth == 0) break;
        // '\r' counts as a space so that scripts with CRLF line ends read the same.
        if ((c == ' ' || c == '\t' || c == '\r') && depth == 0) {
            if (inWord) words.push_back(cur), cur.clear(), inWord = false;
            continue;
        }
        inWord = true;
        cur += c;
        if (c == '"') inQuote = true;
        // Brackets are counted, not matched by kind, and an extra closing one leaves the depth at
        // 0. While one is open, spaces and '#' belong to the word.
        if (c == '[' || c == '{') ++depth;
        if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    if (inQuote) error = "unterminated quoted text";
    if (inWord) words.push_back(cur);
    return words;
}

// Returns 0, 1 or 2, as the end of the help text lists them. Names set by 'let' and the line count
// start afresh for each script, but the app does not: one that is already running stays as it is.
int ScriptRunner::run(std::istream& script, const std::string& scriptName) {
    scriptName_ = scriptName;
    // cmdScene resolves relative scene files against this folder. A script name without a folder
    // gives an empty path, which leaves them relative to the working directory.
    scriptDir_ = std::filesystem::path(scriptName).parent_path();
    vars_.clear();
    int exitCode = 0;
    std::string line;
    lineNo_ = 0;
    while (std::getline(script, line)) {
        ++lineNo_;
        // Kept as written, because a failed expect quotes the whole line.
        lineText_ = line;
        std::string tokError;
        auto words = tokenize(line, tokError);
        if (!tokError.empty()) {
            fail(tokError);
            // An error returns from the middle of the loop, so the quit at the end of the script
            // does not happen and the app is left as it was.
            return 2;
        }
        if (words.empty()) continue;
        Result r = exec(words);
        if (r == Result::ScriptError) return 2;
        // Once set, the 1 stays: later lines that pass do not clear it.
        if (r == Result::ExpectFailed) exitCode = 1;
    }
    if (quitAtEnd && app_.running()) app_.quit();
    return exitCode;
}

// Returns ScriptError so that a command can report and stop in one step with 'return fail(...)'.
ScriptRunner::Result ScriptRunner::fail(const std::string& message) {
    // A script's words reach the terminal only as the log writes them: escaped, and cut.
    err_ << OneLine(scriptName_ + ":" + std::to_string(lineNo_) + ": error: " + message) << "\n";
    return Result::ScriptError;
}

ScriptRunner::Result ScriptRunner::needRunning(const char* what) {
    return fail(std::string("'") + what + "' needs a running app: 'launch' first");
}

// Usage lines come from the command table, the ads table included, one call per command; the fixed
// width is what keeps the columns aligned from one call to the next.
std::string LayOutScriptHelp(const std::vector<ScriptHelpLine>& lines) {
    constexpr size_t kUsageWidth = 24;
    std::string out;
    for (const ScriptHelpLine& line : lines) {
        std::string usage = "  " + line.usage;
        // "quit" makes 6 characters with its indent and is padded to 26, where the text column
        // starts. A usage of 30 makes 32 and is padded to 34, so two spaces still part it from its
        // text. An empty usage puts the text alone in the column.
        usage.resize(std::max(usage.size() + 2, kUsageWidth + 2), ' ');
        // A line without text skips the padding, which would otherwise leave trailing spaces.
        out += (line.text.empty() ? "  " + line.usage : usage + line.text) + "\n";
    }
    return out;
}

// The script language: each command's first word, its run, and its lines of the help under their heading.
// The parser and `lanehold run --help` read this one table.
const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
    // Built once, on the first call, and shared from then on, so the reference stays valid. The
    // numbers in the help texts come from the constants the platform uses and change with them.
    static const std::vector<Command> table = [] {
        const std::string screen =
            std::to_string(Screen::kDefaultWidth) + "x" + std::to_string(Screen::kDefaultHeight);
        const std::string reach = std::to_string(static_cast<int>(Ui::kMinTargetDp));
        const char* runs = "App runs:";
        const char* touch = "Touch:";
        const char* calls = "Calls and keys:";
        const char* events = "Clock and app events:";
        const char* state = "State:";
        // The order here is the order of the help, and help() prints a heading whenever the
        // section changes: commands of one section must stand together or their heading appears
        // twice. The first word must be unique too, as exec() takes the first match.
        std::vector<Command> t = {
            {"launch",
             runs,
             {{"launch", "start a new app run (class-wide values reset) and load scene 0"}},
             &ScriptRunner::cmdLaunch},
            {"quit",
             runs,
             {{"quit", "the app quits normally: its quit events run, the store is closed"}},
             &ScriptRunner::cmdQuit},
            {"kill",
             runs,
             {{"kill", "the process dies without any event; what the store holds stays, its WAL left"},
              {"", "for the next launch to recover, as after a real kill"}},
             &ScriptRunner::cmdQuit},
            {"scene",
             runs,
             {{"scene FILE", "the scene of the next launches: FILE beside the script, @NAME in the game's"},
              {"", "assets (scene @scene-director.json), or default"}},
             &ScriptRunner::cmdScene},
            {"screen",
             runs,
             {{"screen WxH | default",
               "the headless screen of the next launches, in pixels (default " + screen + ")"}},
             &ScriptRunner::cmdScreen},
            {"frames", "Time:", {{"frames N", "N frames of 1/60 s real time"}}, &ScriptRunner::cmdFramesLine},
            {"wait", "Time:", {{"wait S", "round(S*60) frames"}}, &ScriptRunner::cmdWait},
            {"tap",
             touch,
             {{"tap X Y [N]", "a finger on screen pixel X,Y for N frames, then lifted (one frame more: the"},
              {"", "lift lands, so a button's click has happened when the next line runs)"}},
             &ScriptRunner::cmdTap},
            {"touch",
             touch,
             {{"touch CLASS [N]",
               "a finger for N frames where the oldest live object with a CLASS component is drawn"}},
             &ScriptRunner::cmdTouch},
            {"press",
             touch,
             {{"press PATH", "a tap at the centre of the UI object at PATH; an error when it is hidden"},
              {"", "Fingers land as in the window: one near a control smaller than " + reach +
                       " dp is led onto it."}},
             &ScriptRunner::cmdPress},
            {"call",
             calls,
             {{"call CLASS.OP [ARG...]",
               "invoke a public operation on the single object of CLASS, with its arguments"},
              {"call CLASS[N].OP [ARG...]", "... on its N-th instance in scene order (from 0)"},
              {"", "A call needs a component that has been created (its object was active once)."}},
             &ScriptRunner::cmdCall},
            {"key",
             calls,
             {{"key back | key N", "that key goes down in the next frame"}},
             &ScriptRunner::cmdKey},
            {"store",
             "Saved state:",
             {{"store set KEY VALUE", "5 an integer, 5.0 a float, \"x\" a text"}, {"store delete KEY", ""}},
             &ScriptRunner::cmdStore},
            {"clock",
             events,
             {{"clock +S | clock -S | clock set YYYY-MM-DD HH:MM:SS",
               "(the clock stays within the years 1970 to 9999)"}},
             &ScriptRunner::cmdClock},
            {"app", events, {{"app pause|resume|focus|blur", ""}}, &ScriptRunner::cmdApp},
            {"social",
             events,
             {{"social fail on|off", "the social SDK's initialisation fails (holds across launches)"}},
             &ScriptRunner::cmdSocial},
        };
        // The ads commands keep their own table, and cmdAds passes their words back to it. A new
        // one added there shows up in the help and the parser with no change here.
        for (const AdsScriptCommand& ads : AdsScriptCommands())
            t.push_back({ads.name, kAdsScriptSection, ads.help, &ScriptRunner::cmdAds});
        // A separate list so that the ads commands land ahead of the State section in the help.
        const std::vector<Command> last = {
            {"dump",
             state,
             {{"dump [FILE]",
               "the state as JSON (stdout or FILE; a relative FILE from the folder you started in)"}},
             &ScriptRunner::cmdDump},
            {"expect",
             state,
             {{"expect PATH OP VALUE", "OP: == != < <= > >= contains"},
              {"", "VALUE: a number, \"text\", true, false, null, [list], {record}, or $NAME,"},
              {"", "$NAME+N, $NAME-N"},
              {"", "contains: a text holds a text, or a list holds an entry == VALUE"}},
             &ScriptRunner::cmdExpect},
            {"let",
             state,
             {{"let NAME PATH", "remember the value at PATH now, as $NAME for later expects and paths"}},
             &ScriptRunner::cmdLet},
            {"repeat", state, {{"repeat N COMMAND...", "run one command N times"}}, &ScriptRunner::cmdRepeat},
        };
        t.insert(t.end(), last.begin(), last.end());
        return t;
    }();
    return table;
}

std::string ScriptRunner::help() {
    std::string text = "Script language: one command a line; # starts a comment.\n";
    std::string section;
    for (const Command& c : commands()) {
        // Comparing with the section of the command before prints a heading once for a run of
        // commands that share it.
        if (c.section != section) text += c.section + "\n";
        section = c.section;
        text += LayOutScriptHelp(c.help);
    }
    // This closing part has no line end of its own, unlike the laid-out lines above it.
    return text +
           R"txt(Paths: objects["Canvas/Panel"].Text.text  objects["#42"] (an object by its id)  single.Wallet._money
  all.Enemy[0]  statics["Spawn.isStop"]  store._money  analytics[-1].params.level_number
  counts.CLASS counts the objects active in the hierarchy with a CLASS component; countsAll.CLASS every one
  that all.CLASS lists (inactive ones too). A missing key reads null. An object's id (objects[P].id) is
  never reused in an app run, while the #2 of a repeated path moves on when an older one goes.
  A $NAME in a path is replaced by its whole number or text: let e objects["Enemy01(Clone)"].id, then
  expect objects["#$e"].Enemy._health > 0.
  The analytics events keep their parameters' order; analytics[-1].keys lists it.
Numbers out of range (frames 2147483648, an argument beyond 32 bits) are errors, never wrapped.
Exit codes: 0 ok, 1 a failed expect, 2 an error in the script or the scene.)txt";
}

// The words must not be empty, since w[0] is read unchecked: run() skips blank lines and cmdRepeat
// asks for at least one word after its count. The words arrive unexpanded; a command resolves its
// own $NAMEs.
ScriptRunner::Result ScriptRunner::exec(const std::vector<std::string>& w) {
    for (const Command& c : commands())
        if (w[0] == c.name) return (this->*c.run)(w);
    return fail("unknown command '" + w[0] + "'");
}

// Serves both 'quit' and 'kill', told apart by the first word.
ScriptRunner::Result ScriptRunner::cmdQuit(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    if (w.size() != 1) return fail("'" + cmd + "' takes no arguments");
    if (!app_.running()) return needRunning(cmd.c_str());
    cmd == "quit" ? app_.quit() : app_.kill();
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdFramesLine(const std::vector<std::string>& w) {
    // n has to pass the kMaxCount test before it reaches cmdFrames, which sets no limit itself. 0
    // is allowed and runs nothing.
    long long n = 0;
    if (w.size() != 2 || !parseInt(w[1], n) || n < 0 || n > kMaxCount)
        return fail("usage: frames N (a whole number of frames from 0 to " + std::to_string(kMaxCount) + ")");
    return cmdFrames(n);
}

ScriptRunner::Result ScriptRunner::cmdWait(const std::vector<std::string>& w) {
    double s = 0;
    // The limit in seconds serves the message alone, cut to whole seconds; the test below compares
    // frames.
    const double most = static_cast<double>(kMaxCount) / 60.0;
    // The product is tested before llround sees it, so the rounded count cannot go past kMaxCount.
    if (w.size() != 2 || !parseDouble(w[1], s) || s < 0 || s * 60.0 > static_cast<double>(kMaxCount))
        return fail("usage: wait SECONDS (from 0 to " + std::to_string(static_cast<long long>(most)) + ")");
    // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is 0.6 and becomes 1, and 0.008 s is
    // 0.48 and becomes none.
    return cmdFrames(std::llround(s * 60.0));
}

ScriptRunner::Result ScriptRunner::cmdSocial(const std::vector<std::string>& w) {
    if (w.size() != 3 || w[1] != "fail" || (w[2] != "on" && w[2] != "off"))
        return fail("usage: social fail on|off");
    // Set on the host and not on a world, so it can be given before 'launch'.
    app_.socialFail = (w[2] == "on");
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdRepeat(const std::vector<std::string>& w) {
    long long n = 0;
    if (w.size() < 3 || !parseInt(w[1], n) || n < 0 || n > kMaxCount)
        return fail("usage: repeat N COMMAND... (N from 0 to " + std::to_string(kMaxCount) + ")");
    // The words are already cut, so quoted texts and bracketed lists pass through whole without
    // being read again.
    std::vector<std::string> inner(w.begin() + 2, w.end());
    // Without nesting, one line runs its command at most kMaxCount times.
    if (inner[0] == "repeat") return fail("'repeat' cannot repeat a 'repeat'");
    Result worst = Result::Ok;
    for (long long i = 0; i < n; ++i) {
        // Each round starts from the same unexpanded words, so a $NAME is looked up anew every
        // time. With N at 0 the inner command is not even checked for a known name.
        Result r = exec(inner);
        // An error ends the rounds at once, while a failed expect is remembered and the remaining
        // rounds still run.
        if (r == Result::ScriptError) return r;
        if (r == Result::ExpectFailed) worst = r;
    }
    return worst;
}

ScriptRunner::Result ScriptRunner::cmdAds(const std::vector<std::string>& w) {
    auto error = RunAdsCommand(app_, w);
    // No result would mean that the word is no ads command, which cannot come up here: the names
    // routed to this function are taken from that very table. An empty text is success.
    return !error || error->empty() ? Result::Ok : fail(*error);
}

ScriptRunner::Result ScriptRunner::cmdLaunch(const std::vector<std::string>& w) {
    if (w.size() != 1) return fail("'launch' takes no arguments");
    // A second launch has to be preceded by an explicit 'quit' or 'kill', so the script itself
    // says how the earlier run ended.
    if (app_.running()) return fail("'launch' while the app runs: 'quit' or 'kill' it first");
    app_.launch();
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdFrames(long long n) {
    if (!app_.running()) return needRunning("frames");
    // running() is asked before every frame because the app may quit within the loop. The frames
    // left over are then dropped and the result is still Ok, so callers such as holdFinger must
    // check running() again afterwards.
    for (long long i = 0; i < n && app_.running(); ++i) {
        app_.frame(kFrameStep);
        // The app quit itself (the back key): the script goes on as after 'quit'.
        if (app_.quitRequested()) app_.quit();
    }
    return Result::Ok;
}

// Checks run from the target to its arguments, and the operation is called after the last of them,
// so a bad argument leaves the game untouched.
ScriptRunner::Result ScriptRunner::cmdCall(const std::vector<std::string>& w) {
    if (w.size() < 2) return fail("usage: call CLASS.OPERATION [ARG...]");
    if (!app_.running()) return needRunning("call");
    CallTarget t;
    std::string error;
    if (!parseCallTarget(w[1], t, error)) return fail(error);
    // Asking the registry first separates a misspelt class from a known one that has no object in
    // the scene at the moment.
    if (!ClassRegistry::instance().find(t.className)) return fail("unknown class '" + t.className + "'");
    auto found = instancesOf(*app_.world(), t.className);
    if (found.empty()) return fail("no object of class '" + t.className + "' in the scene");
    Component* target = nullptr;
    if (t.index >= 0) {
        if (static_cast<size_t>(t.index) >= found.size())
            return fail(t.className + "[" + std::to_string(t.index) + "]: only " +
                        std::to_string(found.size()) + " in the scene");
        target = found[t.index];
    } else {
        // Without an index the class must have exactly one instance. Picking the first of several
        // would make the script depend on scene order without saying so.
        if (found.size() > 1)
            return fail("class '" + t.className + "' has " + std::to_string(found.size()) +
                        " objects: pick one with " + t.className + "[N]." + t.op);
        target = found[0];
    }
    auto op = World::findOp(*target, t.op);
    if (!op) return fail("class '" + t.className + "' has no operation '" + t.op + "'");
    const std::string name =
        t.className + (t.index >= 0 ? "[" + std::to_string(t.index) + "]" : "") + "." + t.op;
    // The first two words are 'call' and the target; the size check at the top keeps this
    // subtraction from wrapping.
    const size_t given = w.size() - 2, wanted = op->args.size();
    if (given != wanted)
        return fail(name + " takes " + std::to_string(wanted) + " argument(s) (" + argKindsText(op->args) +
                    "), got " + std::to_string(given));
    // The game would run a created component only: one whose object has never been active is not there yet.
    if (!target->created())
        return fail(name + ": the " + t.className + " on '" + target->gameObject().name +
                    "' has not been created yet (its object has never been active)");
    std::vector<OpArg> args;
    for (size_t k = 0; k < wanted; ++k) {
        const std::string& a = w[2 + k];
        long long i = 0;
        double d = 0;
        float f = 0;
        switch (op->args[k]) {
            case ArgKind::Int:
                if (!parseInt(a, i)) return fail("'" + a + "' is not a whole number");
                // The lower bound is worked out in long long: -2147483647 - 1 gives -2147483648
                // with no int overflow on the way.
                if (i < INT_MAX * -1LL - 1 || i > INT_MAX)
                    return fail("'" + a + "' does not fit a 32-bit integer argument");
                args.emplace_back(static_cast<int>(i));
                break;
            case ArgKind::Float:
                // Parsed twice to give the fitting message: "abc" fails here as no number, while
                // "1e39" passes here and fails below as too large for a float.
                if (!parseDouble(a, d)) return fail("'" + a + "' is not a number");
                if (!parseFloat32(a, f)) return fail("'" + a + "' does not fit a 32-bit float argument");
                args.emplace_back(f);
                break;
            case ArgKind::Bool:
                if (a != "true" && a != "false") return fail("'" + a + "' is not true or false");
                args.emplace_back(a == "true");
                break;
            case ArgKind::String:
                // Quotes are optional for a text of one word, and needed when it holds spaces.
                args.emplace_back(unquote(a));
                break;
            case ArgKind::None:
                // An empty value still takes its place, so that the arguments after it keep their
                // positions.
                args.emplace_back();
                break;
        }
    }
    // A call stands for one player action between frames: its writes land together, as a frame's do.
    if (Store* store = app_.world()->service<Store>()) {
        // The transaction lasts to the end of this block, so the call has to be made inside it.
        Store::Transaction action(*store);
        op->call(*target, args);
    } else {
        op->call(*target, args);
    }
    return Result::Ok;
}

// Goes to the host's store and not to a world's service, so saved state can be prepared before
// 'launch'.
ScriptRunner::Result ScriptRunner::cmdStore(const std::vector<std::string>& w) {
    if (w.size() >= 2 && w[1] == "delete" && w.size() == 3) {
        app_.store().deleteKey(unquote(w[2]));
        return Result::Ok;
    }
    if (w.size() >= 2 && w[1] == "set" && w.size() == 4) {
        std::string key = unquote(w[2]);
        const std::string& v = w[3];
        long long i = 0;
        double d = 0;
        // The order of these tests decides the stored type: "5" in quotes is a text, 5 an integer
        // and 5.0 a float. The integer test must precede the float test, which would accept 5 too.
        if (isQuoted(v)) {
            app_.store().setString(key, unquote(v));
        } else if (parseInt(v, i)) {
            if (i < INT32_MIN || i > INT32_MAX) return fail("'" + v + "' does not fit a 32-bit integer");
            app_.store().setInt(key, static_cast<int32_t>(i));
        } else if (parseDouble(v, d)) {
            float f = 0;
            if (!parseFloat32(v, f)) return fail("'" + v + "' does not fit a 32-bit float");
            app_.store().setFloat(key, f);
        } else {
            return fail("store value '" + v + "' is not an integer, a float or a \"quoted text\"");
        }
        return Result::Ok;
    }
    return fail("usage: store set KEY VALUE | store delete KEY");
}

ScriptRunner::Result ScriptRunner::cmdClock(const std::vector<std::string>& w) {
    ManualClock* clock = app_.manualClock();
    if (!clock) return fail("the clock is the system's in this run");
    // Reading w[1][0] needs no length check, because tokenize produces no empty words.
    if (w.size() == 2 && (w[1][0] == '+' || w[1][0] == '-')) {
        double s = 0;
        // The sign is cut off and applied by hand since from_chars does not read a leading '+'.
        if (!parseDouble(w[1].substr(1), s)) return fail("usage: clock +SECONDS");
        if (w[1][0] == '-') s = -s;
        // Counted in seconds since 1970, the unit of the two bounds.
        double now = static_cast<double>(clock->now().utc.time_since_epoch().count());
        // Both bounds are themselves allowed. The test comes before the move, so a refused command
        // leaves the clock where it was.
        if (!(now + s >= kClockMin && now + s <= kClockMax))
            return fail("'clock " + w[1] + "' moves the clock out of the years 1970 to 9999");
        clock->advance(s);
        return Result::Ok;
    }
    if (w.size() == 4 && w[1] == "set") {
        // Tokenizing split the date from the time, so the two words are joined again with one
        // space.
        auto t = clock->parseLocal(w[2] + " " + w[3]);
        if (!t) return fail("unreadable date '" + w[2] + " " + w[3] + "': expected YYYY-MM-DD HH:MM:SS");
        clock->set(*t);
        return Result::Ok;
    }
    return fail("usage: clock +SECONDS | clock set YYYY-MM-DD HH:MM:SS");
}

ScriptRunner::Result ScriptRunner::cmdApp(const std::vector<std::string>& w) {
    if (w.size() != 2) return fail("usage: app pause|resume|focus|blur");
    if (!app_.running()) return needRunning("app");
    // A pause given here before an ad starts outlasts it: HoldFrameForAd resumes the app only when
    // it made the pause itself.
    if (w[1] == "pause")
        app_.pause(true);
    else if (w[1] == "resume")
        app_.pause(false);
    else if (w[1] == "focus")
        app_.focus(true);
    else if (w[1] == "blur")
        app_.focus(false);
    else
        return fail("usage: app pause|resume|focus|blur");
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdDump(const std::vector<std::string>& w) {
    if (w.size() > 2) return fail("usage: dump [FILE]");
    // Needs no running app: between runs the query dumps the store and the clock with an empty
    // world.
    nlohmann::ordered_json state = q_.dump(app_);
    if (w.size() == 1) {
        out_ << JsonText(state, 2) << "\n";
        // Output is buffered, so a write error may not show before the flush; testing the stream
        // earlier could miss it.
        out_.flush();
        if (!out_) return fail("cannot write the dump to the standard output");
        return Result::Ok;
    }
    // A relative FILE is taken from the folder the command was started in.
    const std::string file = unquote(w[1]);
    // Opening the file empties one that already exists. The state was collected before this point,
    // so an error while collecting it leaves the old file alone.
    std::ofstream f(file);
    if (!f) return fail("cannot write '" + file + "'");
    f << JsonText(state, 2) << "\n";
    // Closed before the test for the same reason as the flush above: the last of the data may be
    // written, and may fail, at this point.
    f.close();
    if (!f) return fail("cannot write '" + file + "': the write failed (disk full?)");
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdExpect(const std::vector<std::string>& w) {
    static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "contains"};
    // Exactly four words, so a VALUE with spaces has to be in quotes or brackets to count as one.
    if (w.size() != 4) return fail("usage: expect PATH OP VALUE");
    bool knownOp = false;
    for (const char* o : ops) knownOp |= (w[2] == o);
    // Must be caught here: the compare query answers false for an operator it does not know, which
    // would pass for a failed expect.
    if (!knownOp) return fail("unknown comparison '" + w[2] + "': use == != < <= > >= contains");
    std::string error;
    nlohmann::ordered_json expected;
    if (!valueOf(w[3], expected, error)) return fail(error);
    if (w[1][0] == '$')
        return fail("'" + w[1] + "' is a value, not a path: write it on the right of " + w[2]);
    std::string path;
    if (!expandPath(w[1], path, error)) return fail(error);
    nlohmann::ordered_json actual = q_.at(app_, path, error);
    // A path that cannot be read is an error in the script and ends it with 2. A value that merely
    // differs is reported below and gives 1.
    if (!error.empty()) return fail(error);
    if (q_.compare(actual, w[2], expected)) return Result::Ok;
    err_ << OneLine(scriptName_ + ":" + std::to_string(lineNo_) + ": expect failed: " + lineText_) << "\n"
         << "  path:     " << OneLine(w[1]) << "\n"
         << "  expected: "
         << OneLine(w[2] + " " + JsonText(expected) + (w[3][0] == '$' ? "  (" + w[3] + ")" : "")) << "\n"
         << "  actual:   " << JsonText(actual) << "\n";
    return Result::ExpectFailed;
}

ScriptRunner::Result ScriptRunner::cmdLet(const std::vector<std::string>& w) {
    if (w.size() != 3) return fail("usage: let NAME PATH");
    if (!isName(w[1]))
        return fail("'" + w[1] + "' is no name: letters, digits and _, not starting with a digit");
    std::string error, path;
    if (!expandPath(w[2], path, error)) return fail(error);
    nlohmann::ordered_json value = q_.at(app_, path, error);
    if (!error.empty()) return fail(error);
    // Keeps the value as it is now and does not follow later changes. An earlier value of the name
    // is replaced, but a 'let' that failed above leaves it in place.
    vars_[w[1]] = std::move(value);
    return Result::Ok;
}

// With e at 42, objects["#$e"] becomes objects["#42"]. Inserted text is not scanned again, so a
// '$' inside a value stays as it is. On failure out may hold the part expanded so far and must not
// be used.
bool ScriptRunner::expandPath(const std::string& word, std::string& out, std::string& error) const {
    out.clear();
    for (size_t i = 0; i < word.size();) {
        if (word[i] != '$') {
            out += word[i++];
            continue;
        }
        size_t end = i + 1;
        // Takes the longest possible name: '$e1' looks up e1 and never e followed by a 1.
        while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_'))
            ++end;
        const std::string name = word.substr(i + 1, end - i - 1);
        auto it = vars_.find(name);
        if (name.empty() || it == vars_.end()) {
            error = "unknown name '$" + name + "' in the path '" + word + "': set it first with 'let " +
                    name + " PATH'";
            return false;
        }
        if (it->second.is_string()) {
            out += it->second.get<std::string>();
        } else if (it->second.is_number_integer()) {
            // Fractions, true, false, null, lists and records fall through to the error below.
            out += JsonText(it->second);
        } else {
            error = "'$" + name + "' in the path '" + word + "' is " + JsonText(it->second) +
                    ": only whole numbers and texts go into a path";
            return false;
        }
        i = end;
    }
    return true;
}

// A word without a leading '$' is left to the literal query. Otherwise it is $NAME, $NAME+N or
// $NAME-N, and the name must have been set by an earlier 'let'.
bool ScriptRunner::valueOf(const std::string& word, nlohmann::ordered_json& out, std::string& error) const {
    if (word.empty() || word[0] != '$') {
        out = q_.literal(word, error);
        return error.empty();
    }
    size_t end = 1;
    while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_'))
        ++end;
    const std::string name = word.substr(1, end - 1);
    auto it = vars_.find(name);
    if (!isName(name) || it == vars_.end()) {
        error = "unknown name '$" + name + "': set it first with 'let " + name + " PATH'";
        return false;
    }
    // A bare $NAME may hold a value of any kind; the demand for a number applies only once an
    // offset follows.
    if (end == word.size()) {
        out = it->second;
        return true;
    }
    if (word[end] != '+' && word[end] != '-') {
        error = "'" + word + "': expected $" + name + "+N or $" + name + "-N with N a number";
        return false;
    }
    const nlohmann::ordered_json& base = it->second;
    const std::string offset = word.substr(end + 1);
    const bool minus = word[end] == '-';
    if (!base.is_number()) {
        error = "'" + word + "': $" + name + " is " + JsonText(base) + ", not a number";
        return false;
    }
    long long n = 0;
    double d = 0;
    // Two whole numbers are added as 64-bit integers, since a double cannot hold every whole
    // number above 2^53. With e at 41, '$e+1' is the integer 42, while '$e+0.5' fails parseInt and
    // goes on to the double sum, 41.5.
    if (base.is_number_integer() && parseInt(offset, n)) {
        long long b = base.get<long long>(), r = 0;
        // A stored unsigned value above LLONG_MAX does not fit b, so it is refused before b is
        // used.
        if (base.is_number_unsigned() &&
            base.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) {
            error = "'" + word + "': $" + name + " is too large to add to";
            return false;
        }
        // Signed overflow is undefined in C++; these builtins report it by returning true instead.
        if (minus ? __builtin_sub_overflow(b, n, &r) : __builtin_add_overflow(b, n, &r)) {
            error = "'" + word + "' is out of range";
            return false;
        }
        out = r;
        return true;
    }
    if (!parseDouble(offset, d)) {
        error = "'" + word + "': expected $" + name + "+N or $" + name + "-N with N a number";
        return false;
    }
    double r = base.get<double>() + (minus ? -d : d);
    // Two finite numbers can still add up to infinity, which JSON has no number for.
    if (!std::isfinite(r)) {
        error = "'" + word + "' is out of range";
        return false;
    }
    out = r;
    return true;
}

ScriptRunner::Result ScriptRunner::cmdScene(const std::vector<std::string>& w) {
    // A runner whose queries include no scene loader also ends here.
    if (w.size() != 2 || !q_.scene) return fail("usage: scene FILE | scene @NAME | scene default");
    const std::string given = unquote(w[1]);
    std::filesystem::path file;
    if (given == "default") {
        // An empty path makes the scene query fall back to the default scene file. A file that is
        // really named "default" can be reached as ./default.
        file.clear();
    } else if (given.size() > 1 && given[0] == '@') {
        file = (q_.assetsDir ? q_.assetsDir() : std::filesystem::path()) / given.substr(1);
    } else {
        file = given;
        // A play names its scenes beside itself, wherever it is run from.
        if (file.is_relative()) file = scriptDir_ / file;
    }
    std::string error;
    // The file is read and validated now, though its world is built later. When that fails,
    // setScene is not reached and the scene chosen before stays.
    AppHost::SceneBuilder builder = q_.scene(file, error);
    if (!builder) return fail(error.empty() ? "cannot play the scene '" + given + "'" : error);
    app_.setScene(std::move(builder));
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdScreen(const std::vector<std::string>& w) {
    const char* usage = "usage: screen WIDTHxHEIGHT (1 to 16384 pixels each) | screen default";
    if (w.size() != 2) return fail(usage);
    if (w[1] == "default") {
        // {0, 0} stands for the default size; a typed size cannot produce it, as both sides start
        // at 1.
        app_.headlessScreen = {0, 0};
        return Result::Ok;
    }
    auto x = w[1].find_first_of("xX");
    long long width = 0, height = 0;
    // "800x600" splits at position 3 into 800 and 600. "800x600x2" fails because its second part,
    // "600x2", is not a whole number.
    if (x == std::string::npos || !parseInt(w[1].substr(0, x), width) ||
        !parseInt(w[1].substr(x + 1), height) || width < 1 || height < 1 || width > 16384 || height > 16384)
        return fail(usage);
    // The limits tested above are what let both sides be narrowed to int without loss.
    app_.headlessScreen = {static_cast<int>(width), static_cast<int>(height)};
    return Result::Ok;
}

}  // namespace lh
