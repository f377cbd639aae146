// What one saved-state write costs on the game thread: our store (WAL, synchronous=NORMAL, background
// checkpoints) against SQLite's defaults (DELETE journal, synchronous=FULL), against bare SQLite in our
// mode (WAL, synchronous=NORMAL) and against rewriting a whole preferences file per change; and what a
// frame costs whose writes land in one transaction. Each write is timed on its own, so the worst one shows
// whether a checkpoint or a sync ever lands on the game thread. Runs in a temp folder (LANEHOLD_BENCH_DIR or
// $TMPDIR).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 300;

struct Stats {
    double medianUs = 0, p99Us = 0, maxUs = 0, meanUs = 0;
    int writes = 0;
};

std::map<std::string, Stats> gResults;

fs::path benchRoot() {
    static fs::path root = [] {
        const char* env = std::getenv("LANEHOLD_BENCH_DIR");
        fs::path base = env ? fs::path(env) : fs::temp_directory_path();
        std::string tmpl = (base / "lh-bench-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "cannot create a temp folder under %s\n", base.c_str());
            std::exit(1);
        }
        return fs::path(tmpl);
    }();
    return root;
}

fs::path freshDir(const char* name) {
    fs::path dir = benchRoot() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> makeKeys() {
    // Names shaped like the game's: a prefix and an instance number.
    const char* prefixes[] = {"currentLevel", "HealthLevel", "timer", "Level", "_isprocess", "spellQty"};
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back(std::string(prefixes[i % 6]) + std::to_string(i / 6));
    return keys;
}

Stats summarize(std::vector<double>& us) {
    Stats s;
    s.writes = static_cast<int>(us.size());
    if (us.empty()) return s;
    double sum = 0;
    for (double v : us) sum += v;
    std::sort(us.begin(), us.end());
    s.meanUs = sum / us.size();
    s.medianUs = us[us.size() / 2];
    s.p99Us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    s.maxUs = us.back();
    return s;
}

void report(benchmark::State& state, const char* name, std::vector<double>& us) {
    Stats s = summarize(us);
    gResults[name] = s;
    state.counters["median_us"] = s.medianUs;
    state.counters["p99_us"] = s.p99Us;
    state.counters["max_us"] = s.maxUs;
    state.counters["mean_us"] = s.meanUs;
}

template <class Write>
void timeWrites(benchmark::State& state, Write&& write, std::vector<double>& us) {
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        write(i);
        auto t1 = Clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++i;
    }
}

// Our store as the game uses it, in a fresh folder: `write(store, i)` is the i-th timed step.
template <class Write>
void OursWrites(benchmark::State& state, const char* name, Write write) {
    fs::path dir = freshDir(name);
    lh::Log log;
    log.setCapture(true);
    std::vector<std::string> keys = makeKeys();
    std::vector<double> us;
    us.reserve(static_cast<size_t>(state.max_iterations));
    {
        lh::SqliteStore store(dir, log);
        for (const std::string& k : keys) store.setInt(k, 0);
        timeWrites(
            state, [&](int i) { write(store, keys, i); }, us);
    }
    for (const lh::LogLine& line : log.lines()) std::fprintf(stderr, "store log: %s\n", line.text.c_str());
    report(state, name, us);
}

// (a) Our store as the game uses it.
void BM_StoreWrite_Ours(benchmark::State& state) {
    OursWrites(state, "ours", [](lh::SqliteStore& store, const std::vector<std::string>& keys, int i) {
        store.setInt(keys[static_cast<size_t>(i * 7) % kKeys], i);
    });
}

// (b) The same table and statement straight on SQLite, in the journal and sync mode given.
void SqliteWrites(benchmark::State& state, const char* name, const std::string& pragmas) {
    fs::path dir = freshDir(name);
    sqlite3* db = nullptr;
    sqlite3_open((dir / "save.db").c_str(), &db);
    sqlite3_exec(
        db,
        (pragmas +
         "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID")
            .c_str(),
        nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO entries(key, type, value) VALUES(?1, 'int', ?2) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &set, nullptr);
    std::vector<std::string> keys = makeKeys();
    auto write = [&](const std::string& key, int value) {
        sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(set, 2, value);
        if (sqlite3_step(set) != SQLITE_DONE) std::fprintf(stderr, "write failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(set);
    };
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string& k : keys) write(k, 0);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::vector<double> us;
    timeWrites(
        state, [&](int i) { write(keys[static_cast<size_t>(i * 7) % kKeys], i); }, us);
    sqlite3_finalize(set);
    sqlite3_close(db);
    report(state, name, us);
}

// SQLite's defaults: DELETE journal, synchronous=FULL.
void BM_StoreWrite_SqliteDefaults(benchmark::State& state) {
    SqliteWrites(state, "sqlite_defaults", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
}

// SQLite in our durability mode, WAL with synchronous=NORMAL, one statement a write and nothing else: what
// our store adds on top of the engine.
void BM_StoreWrite_SqliteWalNormal(benchmark::State& state) {
    SqliteWrites(state, "sqlite_wal_normal", "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
}

// (c) A preferences file of every key, written to a temp file and renamed over the old one per change.
void BM_StoreWrite_WholeFileRewrite(benchmark::State& state) {
    fs::path dir = freshDir("prefsfile");
    std::string file = (dir / "prefs.txt").string();
    std::string temp = file + ".tmp";
    std::vector<std::string> keys = makeKeys();
    std::map<std::string, int> values;
    for (const std::string& k : keys) values[k] = 0;
    auto write = [&](const std::string& key, int value) {
        values[key] = value;
        std::string text;
        text.reserve(values.size() * 32);
        for (const auto& [k, v] : values) text += k + "\tint\t" + std::to_string(v) + "\n";
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) return;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::rename(temp.c_str(), file.c_str());
    };
    std::vector<double> us;
    timeWrites(
        state, [&](int i) { write(keys[static_cast<size_t>(i * 7) % kKeys], i); }, us);
    report(state, "whole_file", us);
}

// (d) The game's frames: every write of a frame lands in one transaction at the frame's end (the app host's
// frame guard). Timed per frame with 0, 1, 4 and 16 writes; a frame without writes opens no transaction.
void BM_StoreFrame_Ours(benchmark::State& state) {
    const int writesPerFrame = static_cast<int>(state.range(0));
    const std::string name = "frame_" + std::to_string(writesPerFrame);
    OursWrites(state, name.c_str(),
               [writesPerFrame](lh::SqliteStore& store, const std::vector<std::string>& keys, int i) {
                   lh::Store::Transaction frame(store);
                   for (int w = 0; w < writesPerFrame; ++w)
                       store.setInt(keys[static_cast<size_t>(i * 7 + w * 13) % kKeys], i);
               });
}

BENCHMARK(BM_StoreWrite_Ours)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWrite_SqliteDefaults)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWrite_SqliteWalNormal)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWrite_WholeFileRewrite)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreFrame_Ours)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

void printSummary() {
    auto find = [](const char* name) -> const Stats* {
        auto it = gResults.find(name);
        return it == gResults.end() ? nullptr : &it->second;
    };
    const Stats* ours = find("ours");
    std::printf("\nstore write, per single write (microseconds), in %s\n", benchRoot().c_str());
    std::printf("  %-34s %8s %10s %10s %10s %10s\n", "", "writes", "median", "p99", "worst", "mean");
    const char* labels[][2] = {{"ours", "ours (WAL, NORMAL, bg checkpoint)"},
                               {"sqlite_defaults", "SQLite defaults (DELETE, FULL)"},
                               {"sqlite_wal_normal", "bare SQLite (WAL, NORMAL)"},
                               {"whole_file", "whole prefs file rewrite"}};
    for (auto& l : labels) {
        if (const Stats* s = find(l[0])) {
            std::printf("  %-34s %8d %10.2f %10.2f %10.2f %10.2f\n", l[1], s->writes, s->medianUs, s->p99Us,
                        s->maxUs, s->meanUs);
        }
    }
    std::printf("\nstore frame, all writes of one frame in one transaction (microseconds per frame)\n");
    std::printf("  %-34s %8s %10s %10s %10s %10s\n", "writes per frame", "frames", "median", "p99", "worst",
                "mean");
    for (int n : {0, 1, 4, 16}) {
        if (const Stats* s = find(("frame_" + std::to_string(n)).c_str())) {
            std::printf("  %-34d %8d %10.2f %10.2f %10.2f %10.2f\n", n, s->writes, s->medianUs, s->p99Us,
                        s->maxUs, s->meanUs);
            if (ours && n > 0)
                std::printf("  %-34s %.2f us per write, against %.2f us for a write on its own\n", "",
                            s->meanUs / n, ours->meanUs);
        }
    }
    if (!ours || ours->medianUs <= 0) return;
    if (const Stats* b = find("sqlite_defaults")) {
        std::printf("  ours vs SQLite defaults:   %.1fx faster (median), %.1fx (mean)\n",
                    b->medianUs / ours->medianUs, b->meanUs / ours->meanUs);
    }
    if (const Stats* w = find("sqlite_wal_normal")) {
        std::printf("  ours vs bare SQLite in WAL/NORMAL: %.2fx (median), %.2fx (mean); above 1 is faster\n",
                    w->medianUs / ours->medianUs, w->meanUs / ours->meanUs);
    }
    if (const Stats* c = find("whole_file")) {
        std::printf("  ours vs whole-file rewrite: %.1fx faster (median), %.1fx (mean)\n",
                    c->medianUs / ours->medianUs, c->meanUs / ours->meanUs);
        std::printf(
            "  targets: median <= 20 us: %s; >= 20x faster than the file rewrite: %s; no write > 1 ms: %s\n",
            ours->medianUs <= 20 ? "met" : "MISSED", c->medianUs / ours->medianUs >= 20 ? "met" : "MISSED",
            ours->maxUs <= 1000 ? "met" : "MISSED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    std::error_code ec;
    fs::remove_all(benchRoot(), ec);
    return 0;
}
