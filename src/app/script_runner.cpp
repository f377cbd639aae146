#include "app/script_runner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/ads_setup.h"
#include "engine/registry.h"
#include "platform/store/store.h"

namespace lh {

namespace {

bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool isQuoted(const std::string& s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }
std::string unquote(const std::string& s) { return isQuoted(s) ? s.substr(1, s.size() - 2) : s; }

// "Class.Op" or "Class[N].Op".
struct CallTarget {
    std::string className;
    int index = -1;
    std::string op;
};

bool parseCallTarget(const std::string& s, CallTarget& t, std::string& error) {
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
    if (head.back() != ']' || !parseInt(head.substr(br + 1, head.size() - br - 2), n) || n < 0) {
        error = "bad instance index in '" + s + "'";
        return false;
    }
    t.className = head.substr(0, br);
    t.index = static_cast<int>(n);
    return true;
}

// Instances of a class in scene order, inactive objects included, templates never.
std::vector<Component*> instancesOf(World& w, const std::string& cls) {
    std::vector<Component*> out;
    for (GameObject* o : w.objects())
        for (const auto& c : o->components())
            if (cls == c->className()) out.push_back(c.get());
    return out;
}

}  // namespace

ScriptRunner::ScriptRunner(AppHost& app, StateQueries queries, std::ostream& out, std::ostream& err)
    : app_(app), q_(std::move(queries)), out_(out), err_(err) {}

std::vector<std::string> ScriptRunner::tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false, inQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuote) {
            cur += c;
            if (c == '\\' && i + 1 < line.size()) {
                cur.back() = line[++i];
            } else if (c == '"') {
                inQuote = false;
            }
            continue;
        }
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(cur), cur.clear(), inWord = false;
            continue;
        }
        inWord = true;
        cur += c;
        if (c == '"') inQuote = true;
    }
    if (inQuote) error = "unterminated quoted text";
    if (inWord) words.push_back(cur);
    return words;
}

int ScriptRunner::run(std::istream& script, const std::string& scriptName) {
    scriptName_ = scriptName;
    int exitCode = 0;
    std::string line;
    lineNo_ = 0;
    while (std::getline(script, line)) {
        ++lineNo_;
        lineText_ = line;
        std::string tokError;
        auto words = tokenize(line, tokError);
        if (!tokError.empty()) {
            fail(tokError);
            return 2;
        }
        if (words.empty()) continue;
        Result r = exec(words);
        if (r == Result::ScriptError) return 2;
        if (r == Result::ExpectFailed) exitCode = 1;
    }
    if (quitAtEnd && app_.running()) app_.quit();
    return exitCode;
}

ScriptRunner::Result ScriptRunner::fail(const std::string& message) {
    err_ << scriptName_ << ":" << lineNo_ << ": error: " << message << "\n";
    return Result::ScriptError;
}

ScriptRunner::Result ScriptRunner::needRunning(const char* what) {
    return fail(std::string("'") + what + "' needs a running app: 'launch' first");
}

ScriptRunner::Result ScriptRunner::exec(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    auto argc = w.size() - 1;
    if (cmd == "launch") return cmdLaunch(w);
    if (cmd == "quit" || cmd == "kill") {
        if (argc != 0) return fail("'" + cmd + "' takes no arguments");
        if (!app_.running()) return needRunning(cmd.c_str());
        cmd == "quit" ? app_.quit() : app_.kill();
        return Result::Ok;
    }
    if (cmd == "frames") {
        long long n = 0;
        if (argc != 1 || !parseInt(w[1], n) || n < 0) return fail("usage: frames N (a whole number of frames)");
        return cmdFrames(static_cast<int>(n));
    }
    if (cmd == "wait") {
        double s = 0;
        if (argc != 1 || !parseDouble(w[1], s) || s < 0) return fail("usage: wait SECONDS");
        return cmdFrames(static_cast<int>(std::lround(s * 60.0)));
    }
    if (cmd == "call") return cmdCall(w);
    if (cmd == "store") return cmdStore(w);
    if (cmd == "clock") return cmdClock(w);
    if (cmd == "app") return cmdApp(w);
    if (cmd == "dump") return cmdDump(w);
    if (cmd == "expect") return cmdExpect(w);
    if (cmd == "tap") return cmdTap(w);
    if (cmd == "touch") return cmdTouch(w);
    if (cmd == "press") return cmdPress(w);
    if (cmd == "key") return cmdKey(w);
    if (cmd == "social") {
        if (argc != 2 || w[1] != "fail" || (w[2] != "on" && w[2] != "off")) return fail("usage: social fail on|off");
        app_.socialFail = (w[2] == "on");
        return Result::Ok;
    }
    if (cmd == "repeat") {
        long long n = 0;
        if (argc < 2 || !parseInt(w[1], n) || n < 0) return fail("usage: repeat N COMMAND...");
        std::vector<std::string> inner(w.begin() + 2, w.end());
        if (inner[0] == "repeat") return fail("'repeat' cannot repeat a 'repeat'");
        Result worst = Result::Ok;
        for (long long i = 0; i < n; ++i) {
            Result r = exec(inner);
            if (r == Result::ScriptError) return r;
            if (r == Result::ExpectFailed) worst = r;
        }
        return worst;
    }
    if (auto ads = RunAdsCommand(app_, w)) return ads->empty() ? Result::Ok : fail(*ads);
    return fail("unknown command '" + cmd + "'");
}

ScriptRunner::Result ScriptRunner::cmdLaunch(const std::vector<std::string>& w) {
    if (w.size() != 1) return fail("'launch' takes no arguments");
    if (app_.running()) return fail("'launch' while the app runs: 'quit' or 'kill' it first");
    app_.launch();
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdFrames(int n) {
    if (!app_.running()) return needRunning("frames");
    for (int i = 0; i < n && app_.running(); ++i) {
        app_.frame(kFrameStep);
        // The app quit itself (the back key): the script goes on as after 'quit'.
        if (app_.quitRequested()) app_.quit();
    }
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdCall(const std::vector<std::string>& w) {
    if (w.size() < 2) return fail("usage: call CLASS.OPERATION [ARG...]");
    if (!app_.running()) return needRunning("call");
    CallTarget t;
    std::string error;
    if (!parseCallTarget(w[1], t, error)) return fail(error);
    if (!ClassRegistry::instance().find(t.className)) return fail("unknown class '" + t.className + "'");
    auto found = instancesOf(*app_.world(), t.className);
    if (found.empty()) return fail("no object of class '" + t.className + "' in the scene");
    Component* target = nullptr;
    if (t.index >= 0) {
        if (static_cast<size_t>(t.index) >= found.size())
            return fail(t.className + "[" + std::to_string(t.index) + "]: only " + std::to_string(found.size()) +
                        " in the scene");
        target = found[t.index];
    } else {
        if (found.size() > 1)
            return fail("class '" + t.className + "' has " + std::to_string(found.size()) +
                        " objects: pick one with " + t.className + "[N]." + t.op);
        target = found[0];
    }
    auto op = World::findOp(*target, t.op);
    if (!op) return fail("class '" + t.className + "' has no operation '" + t.op + "'");
    size_t given = w.size() - 2;
    size_t wanted = op->arg == ArgKind::None ? 0 : 1;
    if (given != wanted)
        return fail(t.className + "." + t.op + " takes " + std::to_string(wanted) + " argument(s), got " +
                    std::to_string(given));
    OpArg arg;
    if (wanted == 1) {
        const std::string& a = w[2];
        long long i = 0;
        double d = 0;
        switch (op->arg) {
            case ArgKind::Int:
                if (!parseInt(a, i)) return fail("'" + a + "' is not a whole number");
                arg = static_cast<int>(i);
                break;
            case ArgKind::Float:
                if (!parseDouble(a, d)) return fail("'" + a + "' is not a number");
                arg = static_cast<float>(d);
                break;
            case ArgKind::Bool:
                if (a != "true" && a != "false") return fail("'" + a + "' is not true or false");
                arg = (a == "true");
                break;
            case ArgKind::String: arg = unquote(a); break;
            case ArgKind::None: break;
        }
    }
    op->call(*target, arg);
    return Result::Ok;
}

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
        if (isQuoted(v)) {
            app_.store().setString(key, unquote(v));
        } else if (parseInt(v, i)) {
            if (i < INT32_MIN || i > INT32_MAX) return fail("'" + v + "' does not fit a 32-bit integer");
            app_.store().setInt(key, static_cast<int32_t>(i));
        } else if (parseDouble(v, d)) {
            app_.store().setFloat(key, static_cast<float>(d));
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
    if (w.size() == 2 && (w[1][0] == '+' || w[1][0] == '-')) {
        double s = 0;
        if (!parseDouble(w[1].substr(1), s)) return fail("usage: clock +SECONDS");
        clock->advance(w[1][0] == '+' ? s : -s);
        return Result::Ok;
    }
    if (w.size() == 4 && w[1] == "set") {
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
    if (w[1] == "pause") app_.pause(true);
    else if (w[1] == "resume") app_.pause(false);
    else if (w[1] == "focus") app_.focus(true);
    else if (w[1] == "blur") app_.focus(false);
    else return fail("usage: app pause|resume|focus|blur");
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdDump(const std::vector<std::string>& w) {
    if (w.size() > 2) return fail("usage: dump [FILE]");
    nlohmann::json state = q_.dump(app_);
    if (w.size() == 1) {
        out_ << state.dump(2) << "\n";
        return Result::Ok;
    }
    std::ofstream f(unquote(w[1]));
    if (!f) return fail("cannot write '" + unquote(w[1]) + "'");
    f << state.dump(2) << "\n";
    return Result::Ok;
}

ScriptRunner::Result ScriptRunner::cmdExpect(const std::vector<std::string>& w) {
    static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
    if (w.size() != 4) return fail("usage: expect PATH OP VALUE");
    bool knownOp = false;
    for (const char* o : ops) knownOp |= (w[2] == o);
    if (!knownOp) return fail("unknown comparison '" + w[2] + "': use == != < <= > >=");
    std::string error;
    nlohmann::json expected = q_.literal(w[3], error);
    if (!error.empty()) return fail(error);
    nlohmann::json state = q_.dump(app_);
    nlohmann::json actual = q_.at(state, w[1], error);
    if (!error.empty()) return fail(error);
    if (q_.compare(actual, w[2], expected)) return Result::Ok;
    err_ << scriptName_ << ":" << lineNo_ << ": expect failed: " << lineText_ << "\n"
         << "  path:     " << w[1] << "\n"
         << "  expected: " << w[2] << " " << expected.dump() << "\n"
         << "  actual:   " << actual.dump() << "\n";
    return Result::ExpectFailed;
}

}  // namespace lh
