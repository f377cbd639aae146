// Fuzz target: the scripted-play language on a fresh app with the default scene. Every line goes through
// the tokenizer, and the script runs as `lanehold run` runs it. The harness keeps the machine safe and
// the run short: it drops `dump FILE` (a file anywhere) and the lines past a budget of frames.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/app_host.h"
#include "app/scene_setup.h"
#include "app/script_queries.h"
#include "app/script_runner.h"
#include "fuzz.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameBudget = 120;  // 2 s of game time: the language is under test, not the game
constexpr int kMaxLines = 48;

double number(const std::string& word) {
    double v = 0;
    std::string_view s = word;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() ? std::fabs(v) : 0;
}

// About how many frames a line costs: its largest number (seconds for `wait`), times a repeat's count.
double framesOf(const std::vector<std::string>& w, size_t from = 0) {
    if (from >= w.size()) return 0;
    if (w[from] == "repeat" && from + 2 < w.size())
        return number(w[from + 1]) * std::max(1.0, framesOf(w, from + 2));
    // A scene load, and the state dump behind every expect, cost about as much as 20 frames.
    if (w[from] == "launch" || w[from] == "expect" || w[from] == "dump") return 20;
    double most = 1;
    for (size_t i = from + 1; i < w.size(); ++i) most = std::max(most, number(w[i]));
    if (w[from] == "wait") most *= 60;
    if (w[from] == "clock" || w[from] == "store" || w[from] == "call") most = 1;
    return most;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("lanehold-fuzz-script-" + std::to_string(::getpid()));
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    static std::shared_ptr<lh::GameScene> scene = [] {
        lh::defaultLog().setCapture(true);
        std::string error;
        auto s = lh::GameScene::Load(LANEHOLD_FUZZ_SCENE, error);
        FUZZ_CHECK(s != nullptr, "the default scene loads");
        return s;
    }();

    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, kept;
    double frames = 0;
    for (int n = 0; n < kMaxLines && std::getline(text, line); ++n) {
        std::string error;
        auto words = lh::ScriptRunner::tokenize(line, error);
        if (error.empty() && !words.empty()) {
            if (words[0] == "dump" && words.size() > 1) continue;
            if (words[0] == "repeat" && words.size() > 3 && words[2] == "dump") continue;
            double cost = framesOf(words);
            if (frames + cost > kFrameBudget) continue;
            frames += cost;
        }
        kept += line + "\n";
    }

    fs::remove_all(dir);
    lh::AppOptions options;
    options.dataDir = dir;
    options.captureLog = true;
    lh::AppHost app(options, [](lh::World& w, int index) { scene->build(w, index); });
    app.onLaunch = lh::InstallPlatform;
    std::ostringstream out, err;
    lh::ScriptRunner runner(app, lh::ScriptQueries(), out, err);
    std::istringstream script(kept);
    int code = runner.run(script, "fuzz.play");
    FUZZ_CHECK(code >= 0 && code <= 2, "a script ends with 0, 1 or 2");
    return 0;
}
