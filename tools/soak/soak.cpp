// The soak: hours of play headless on one app host, as a phone keeps one process alive. Each game hour is a
// launch (tests/soak/launch.play), six ten-minute segments of buying, researching, spells and a continue
// (tests/soak/segment.play), a quit and an hour away. After every segment, at the same point of a fresh
// scene, the live heap (the sanitizer's count under ASan, malloc's otherwise) and the resident size are
// sampled. The live heap of the last hour may exceed that of the hour after the warm-up by at most 1 %.
// Under ASan the resident size grows until the sanitizer's quarantine of freed blocks is full, so only the
// live heap decides.
//   soak [--hours H] [--warmup-hours W] [--data-dir D] [--scene FILE] [--scripts DIR] [--limit PERCENT]
// Exit codes: 0 flat, 1 memory grew, 2 a script or setup error.
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_host.h"
#include "app/scene_setup.h"
#include "app/script_queries.h"
#include "app/script_runner.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

namespace fs = std::filesystem;

constexpr int kSegmentsPerHour = 6;

struct Sample {
    double hours;      // of play so far
    double heapMiB;    // live heap
    double rssMiB;     // resident size
    double sqliteMiB;  // SQLite's own part of the heap (page caches, WAL index)
};

double heapMiB() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes() / 1048576.0;
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;  // small chunks in use, and mapped ones
}

double rssMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double meanOf(const std::vector<Sample>& s, size_t from, size_t to, double Sample::*field) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += s[i].*field;
    return to > from ? sum / static_cast<double>(to - from) : 0;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 10, warmupHours = -1, limitPercent = 1.0;
    fs::path dataDir = "soak-data", scenePath = LANEHOLD_SOAK_SCENE, scripts = LANEHOLD_SOAK_SCRIPTS;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "soak: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--hours")
            hours = std::atof(next().c_str());
        else if (a == "--warmup-hours")
            warmupHours = std::atof(next().c_str());
        else if (a == "--limit")
            limitPercent = std::atof(next().c_str());
        else if (a == "--data-dir")
            dataDir = next();
        else if (a == "--scene")
            scenePath = next();
        else if (a == "--scripts")
            scripts = next();
        else {
            std::cerr << "usage: soak [--hours H] [--warmup-hours W] [--data-dir D] [--scene FILE] "
                         "[--scripts DIR] [--limit PERCENT]\n";
            return 2;
        }
    }
    if (!(hours > 0) || hours > 1000) {
        std::cerr << "soak: --hours must lie in (0, 1000]\n";
        return 2;
    }
    // The squad lines reach their last level after about 2.5 hours of this play: the warm-up waits for that.
    if (warmupHours < 0) warmupHours = std::min(3.0, hours / 3);
    const int segments = static_cast<int>(hours * kSegmentsPerHour + 0.5);
    // The samples compared: the window after the warm-up, and the last window of the same length.
    const int warmup = static_cast<int>(warmupHours * kSegmentsPerHour + 0.5);
    const int window = std::max(1, std::min(kSegmentsPerHour, (segments - warmup) / 2));
    if (segments - warmup < 2 * window) {
        std::cerr << "soak: " << hours << " h leave no two windows after a warm-up of " << warmupHours
                  << " h\n";
        return 2;
    }

    const std::string launchScript = readFile(scripts / "launch.play");
    const std::string segmentScript = readFile(scripts / "segment.play");
    if (launchScript.empty() || segmentScript.empty()) {
        std::cerr << "soak: no launch.play or segment.play in " << scripts << "\n";
        return 2;
    }
    lh::defaultLog().setCapture(true);  // the scene's own lines, once per load
    std::string error;
    auto scene = lh::GameScene::Load(scenePath, error);
    if (!scene) {
        std::cerr << "soak: " << error << "\n";
        return 2;
    }
    fs::remove_all(dataDir);
    lh::AppOptions options;
    options.dataDir = dataDir;
    options.captureLog = true;
    options.seed = 7;
    lh::AppHost app(options, [scene](lh::World& w, int index) { scene->build(w, index); });
    app.onLaunch = lh::InstallPlatform;
    long long frames = 0;
    app.onFrameEnd = [&frames](lh::AppHost&) { ++frames; };

    std::ostringstream out;  // dumps are not wanted; script errors go to stderr
    lh::ScriptRunner runner(app, lh::ScriptQueries(), out, std::cerr);
    runner.quitAtEnd = false;
    auto play = [&](const std::string& text, const char* name) {
        std::istringstream in(text);
        int code = runner.run(in, name);
        if (code != 0) {
            std::cerr << "soak: " << name << " ended with " << code << " after " << frames << " frames\n";
            std::exit(2);
        }
    };

    std::vector<Sample> samples;
    std::printf("soak: %.1f h of play, %d segments of 10 min; warm-up %.1f h; windows of %d samples\n", hours,
                segments, warmupHours, window);
    for (int s = 0; s < segments; ++s) {
        if (s % kSegmentsPerHour == 0) play(launchScript, "launch.play");
        play(segmentScript, "segment.play");
        samples.push_back({static_cast<double>(frames) * lh::ScriptRunner::kFrameStep / 3600.0, heapMiB(),
                           rssMiB(), static_cast<double>(sqlite3_memory_used()) / 1048576.0});
        const Sample& x = samples.back();
        std::printf(
            "soak: %6.2f h  heap %8.3f MiB (SQLite %.3f)  rss %8.2f MiB  record level %d  squad levels %d "
            "%d\n",
            x.hours, x.heapMiB, x.sqliteMiB, x.rssMiB, app.store().getInt("recordLevel"),
            app.store().getInt("currentLevel0"), app.store().getInt("currentLevel1"));
        std::fflush(stdout);
        if (s % kSegmentsPerHour == kSegmentsPerHour - 1 || s == segments - 1)
            play("quit\nclock +3600\n", "away");
    }

    const size_t n = samples.size();
    const double heapBase = meanOf(samples, warmup, warmup + window, &Sample::heapMiB);
    const double heapLast = meanOf(samples, n - window, n, &Sample::heapMiB);
    const double rssBase = meanOf(samples, warmup, warmup + window, &Sample::rssMiB);
    const double rssLast = meanOf(samples, n - window, n, &Sample::rssMiB);
    const double heapGrowth = (heapLast / heapBase - 1) * 100;
    const double rssGrowth = (rssLast / rssBase - 1) * 100;
    std::printf(
        "soak: %lld frames, %d launches; kept in memory: %zu analytics events by the host, %zu lines by the "
        "process log, %zu by the last run's log\n",
        frames, app.launches(), app.analyticsSeen.size(), lh::defaultLog().lines().size(),
        app.log().lines().size());
    std::printf(
        "soak: live heap %.2f -> %.2f MiB (%+.2f %%), resident %.2f -> %.2f MiB (%+.2f %%); limit %.1f %%\n",
        heapBase, heapLast, heapGrowth, rssBase, rssLast, rssGrowth, limitPercent);
    if (heapGrowth > limitPercent) {
        std::printf("soak: FAILED: the live heap grew by more than %.1f %%\n", limitPercent);
        return 1;
    }
    std::printf("soak: flat\n");
    return 0;
}
