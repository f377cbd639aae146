// `lanehold sim` and `lanehold sim merge`, and their options: bots play whole seeds headless at full speed,
// each seed in a data folder of its own, spread over worker processes (the game's class-wide values are one
// per process, so workers are processes, never threads). Workers report through a pipe in the CSV's own row
// form; the parent draws the progress bar and writes the table, the CSV and the plot. A shard is a slice of
// the seeds, and merge joins the shards' CSVs into what one machine would have written.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "app/ads_setup.h"
#include "app/app_host.h"
#include "app/bots.h"
#include "app/commands.h"
#include "app/scene_setup.h"
#include "app/sim_report.h"
#include "platform/log/log.h"

namespace lh {

namespace {

// 2026-03-01 12:00:00 UTC: where every seed's clock starts.
constexpr std::chrono::sys_seconds kSimClockStart{std::chrono::seconds{1772366400}};

// One row of the CSV, as a worker sends it: "S," and the row.
std::string rowOf(uint64_t seed, const SimSample& s) {
    // Twelve fields in a fixed order, seed first. take() hands this text to table.addRow, so a
    // change of order or count has to be made on both sides. A row past 255 characters is cut by
    // snprintf, not written beyond the buffer.
    char buf[256];
    std::snprintf(buf, sizeof buf, "%llu,%d,%d,%d,%d,%.2f,%lld,%lld,%lld,%lld,%d,%.2f",
                  static_cast<unsigned long long>(seed), s.minute, s.level, s.bestLevel, s.firstRunLevel,
                  s.firstRunSeconds, s.money, s.earned, s.spent, s.kills, s.losses, s.buyWaitMax);
    return buf;
}

// Plays one seed in a fresh data folder and tells `out` what it measured, line by line.
void playSeed(const SimOptions& o, const std::shared_ptr<GameScene>& scene, uint64_t seed,
              const std::filesystem::path& folder, const std::function<void(const std::string&)>& out) {
    std::error_code ec;
    // The folder may be left from an earlier run: with --keep-data its name is just seed-N.
    // Emptying it first keeps an old save from leaking into this seed's play. A folder that isn't
    // there is no error.
    std::filesystem::remove_all(folder, ec);
    AppOptions a;
    a.dataDir = folder;
    a.seed = seed;
    a.manualClock = true;
    a.captureLog = true;
    AppHost app(a, [scene](World& w, int index) { scene->build(w, index); });
    app.onLaunch = InstallPlatform;
    // As in the window: while an ad is on screen no game frame runs.
    app.holdFrame = HoldFrameForAd;
    // Every seed starts at the same moment, so the daily and offline rules see the same days.
    if (ManualClock* c = app.manualClock()) c->set(kSimClockStart);
    // From here on `out` receives "P" lines while the bot plays, then one "S," line a sample, an
    // "H," line if hashes are wanted, and "E," last. The samples come only after the play has
    // ended, so until then just the progress bar shows life.
    BotOptions b;
    b.kind = o.bot;
    b.minutes = o.minutes;
    b.ads = !o.noAds;
    b.hash = o.hash;
    SimRunResult r = PlayBot(app, b, [&out](int) { out("P"); });
    for (const SimSample& s : r.samples) out("S," + rowOf(seed, s));
    if (o.hash) out("H," + std::to_string(seed) + "," + r.hash);
    out("E," + std::to_string(seed));
    // `ec` is ignored here: a folder that cannot be removed doesn't spoil the seed's result, which
    // has already been sent.
    if (!o.keepData) std::filesystem::remove_all(folder, ec);
}

// write() may take only part of the text, so the loop goes on from what was accepted: if 4 of 10
// bytes went out, the next call offers the 6 from offset 4. An interrupted call is repeated; any
// other error, or a write of nothing, gives false.
bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The bar on the error output, which leaves the standard output to the table. It counts finished
// minutes and seeds as take() reports them, and prints nothing when descriptor 2 is not a
// terminal, so redirected logs stay free of control codes.
class Progress {
public:
    Progress(long long totalMinutes, int runs) : total_(totalMinutes), runs_(runs), tty_(isatty(2) != 0) {}
    void minute() {
        ++done_;
        draw();
    }
    void run() {
        ++runsDone_;
        draw();
    }
    void finish() {
        // Goes back to the first column and erases the line, so that what is printed next doesn't
        // start behind the bar.
        if (tty_) std::cerr << "\r\033[K" << std::flush;
    }

private:
    void draw() {
        if (!tty_) return;
        constexpr int kWidth = 30;
        // done_ is a long long, so the product is computed in that width. With 45 of 120 minutes
        // done, 30 * 45 / 120 gives 11 marks and 19 dots. done_ must not pass total_, or the count
        // of dots would turn negative. A total of 0 shows a full bar.
        const int filled = total_ > 0 ? static_cast<int>(kWidth * done_ / total_) : kWidth;
        std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
                  << runsDone_ << "/" << runs_ << " seeds, " << done_ << "/" << total_ << " minutes"
                  << std::flush;
    }
    long long total_, done_ = 0;
    int runs_, runsDone_ = 0;
    bool tty_;
};

// Runs `scenegen --tables DIR --out FILE` from the folder of this executable; false and why when it fails.
bool GenerateScene(const std::string& tables, const std::filesystem::path& out, std::string& why) {
    std::error_code ec;
    // The link names the running executable itself, so the generator is found whatever the working
    // directory or PATH is.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path gen = self.parent_path() / "scenegen";
    if (ec || !std::filesystem::exists(gen)) {
        why = "--tables needs the scene generator beside lanehold (" + gen.string() +
              "): build the 'scenegen' target";
        return false;
    }
    // Puts what was printed so far ahead of anything the generator writes to the same output.
    std::cout.flush();
    pid_t pid = ::fork();
    if (pid < 0) {
        why = std::string("cannot start the scene generator: ") + std::strerror(errno);
        return false;
    }
    // In the child, execl returns only when it fails. _exit then leaves without running the
    // parent's exit handlers or flushing its copied buffers, and the parent sees 127 as a failure.
    // The arguments go straight to the program with no shell between, so spaces in a folder name
    // need no quoting.
    if (pid == 0) {
        const std::string g = gen.string(), o = out.string();
        ::execl(g.c_str(), g.c_str(), "--tables", tables.c_str(), "--out", o.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A generator killed by a signal counts as failed too: WEXITSTATUS has a meaning only after
    // WIFEXITED holds.
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the tables in '" + tables + "' make no scene (the generator's message is above)";
        return false;
    }
    return true;
}

// Declared ahead because Simulate calls it; the body stands in the second unnamed namespace below,
// which is the same namespace within this source file.
int simulate(const SimOptions& o);

}  // namespace

// Checks the numbers, has a scene made from edited tables if any were named, and leaves the play
// to simulate(). Returns 0 when all went well and 2 for bad options or a failed run. The checks
// come first because the code below divides up the seeds without testing the numbers again.
int Simulate(const SimOptions& o) {
    if (o.runs < 1 || o.minutes < 1 || o.jobs < 1 || o.shardCount < 1 || o.shard < 1 ||
        o.shard > o.shardCount) {
        std::cerr << "lanehold sim: --runs, --minutes and --jobs need at least 1, --shard K/N 1 <= K <= N\n";
        return 2;
    }
    // The last seed is seed + runs - 1. Subtracting from the maximum instead of adding to the seed
    // keeps the test itself from wrapping: the largest seed passes with one run and is refused
    // with two. runs is known to be at least 1 here, so runs - 1 is not negative.
    if (o.seed > std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(o.runs - 1)) {
        std::cerr << "lanehold sim: --seed " << o.seed << " with --runs " << o.runs
                  << " runs past the largest seed\n";
        return 2;
    }
    // Edited tables: the scene generator beside this executable writes their scene for this run.
    SimOptions opts = o;
    // Stays empty unless tables were given, which is how the end of the function knows whether
    // there is a file to remove.
    std::filesystem::path tableScene;
    if (!o.tables.empty()) {
        // The process id keeps two simulations running at once from writing the same scene file.
        tableScene = std::filesystem::temp_directory_path() /
                     ("lanehold-sim-tables-" + std::to_string(::getpid()) + ".json");
        std::string why;
        if (!GenerateScene(o.tables, tableScene, why)) {
            std::cerr << "lanehold sim: " << why << "\n";
            return 2;
        }
        opts.scene = tableScene.string();
    }
    // The code is held back so that the generated scene is removed after a failed run as well as a
    // good one. The file has to exist until simulate() has loaded it.
    const int code = simulate(opts);
    if (!tableScene.empty()) {
        std::error_code ec;
        std::filesystem::remove(tableScene, ec);
    }
    return code;
}

namespace {

// Plays this shard's seeds, in this process or in forked workers, and gathers every line through
// take(). Output is written only after all workers have ended and every seed is accounted for.
int simulate(const SimOptions& o) {
    if (o.keepData && o.dataDir.empty()) {
        std::cerr << "lanehold sim: --keep-data needs --data-dir, the folder to keep the seeds' data in\n";
        return 2;
    }
    // The platform's own lines (a navmesh built at every scene load) would drown the table.
    defaultLog().setCapture(true);
    std::string error;
    // Loaded once, before any fork, so a bad scene is reported a single time and the workers
    // inherit the loaded one.
    auto scene = GameScene::Load(ResolveScenePath(o.scene), error);
    if (!scene) {
        std::cerr << "lanehold sim: " << error << "\n";
        return 2;
    }
    // The seeds of this shard: every N-th of seed .. seed+runs-1, from the K-th on.
    std::vector<uint64_t> seeds;
    // With --seed 1 --runs 10 --shard 2/4, i is 1, 5 and 9, which gives seeds 2, 6 and 10. A shard
    // beyond the number of runs, such as 3/4 of 2 runs, gets no seeds.
    for (int i = o.shard - 1; i < o.runs; i += o.shardCount)
        seeds.push_back(o.seed + static_cast<uint64_t>(i));
    // Kept folders go straight under --data-dir, where the player asked for them; the others under a
    // folder of this process's own, removed at the end.
    const std::filesystem::path base = o.keepData
                                           ? std::filesystem::path(o.dataDir)
                                           : (o.dataDir.empty() ? std::filesystem::temp_directory_path()
                                                                : std::filesystem::path(o.dataDir)) /
                                                 ("lanehold-sim-" + std::to_string(::getpid()));

    SimTable table;
    // Workers finish in no fixed order; the map sorts by seed, so the hashes print in the same
    // order on each run.
    std::map<uint64_t, std::string> hashes;
    Progress progress(static_cast<long long>(seeds.size()) * o.minutes, static_cast<int>(seeds.size()));
    bool broken = false;
    // The one receiver of the lines playSeed sends, called directly or from the pipe loop, in this
    // process in both cases. For "H,7,abc" the comma is found at index 3, giving seed 7 and hash
    // abc. A row the table refuses marks the whole run as broken; a line with another start is
    // passed over.
    auto take = [&](const std::string& line) {
        if (line == "P") return progress.minute();
        if (line.rfind("S,", 0) == 0) {
            std::string err;
            if (!table.addRow(line.substr(2), err)) broken = true;
        } else if (line.rfind("H,", 0) == 0) {
            auto comma = line.find(',', 2);
            hashes[std::stoull(line.substr(2, comma - 2))] = line.substr(comma + 1);
        } else if (line.rfind("E,", 0) == 0) {
            progress.run();
        }
    };

    // No more workers than seeds, so each worker has at least one to play.
    const int jobs = std::min<int>(o.jobs, static_cast<int>(seeds.size()));
    if (jobs <= 1) {
        // One job needs no fork or pipe, and a shard without seeds comes here too, with jobs at 0.
        for (uint64_t s : seeds) playSeed(o, scene, s, base / ("seed-" + std::to_string(s)), take);
    } else {
        // The parent's view of one worker. fd is -1 before its pipe is opened and after it is
        // closed; pending holds the bytes of a line whose end hasn't arrived yet.
        struct Worker {
            pid_t pid = -1;
            int fd = -1;
            std::string pending;
        };
        std::vector<Worker> workers(jobs);
        for (int w = 0; w < jobs; ++w) {
            int fds[2];
            if (::pipe(fds) != 0) {
                std::cerr << "lanehold sim: cannot open a pipe to a worker: " << std::strerror(errno) << "\n";
                return 2;
            }
            // fork copies unflushed text into the child, where it could be printed a second time.
            std::cout.flush();
            std::cerr.flush();
            pid_t pid = ::fork();
            if (pid < 0) {
                std::cerr << "lanehold sim: cannot start a worker: " << std::strerror(errno) << "\n";
                return 2;
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The child inherits the read ends of the workers started before it. Kept open,
                // they would hide from those workers that the parent is gone, as a pipe reports
                // that only when its last reader closes.
                for (auto& other : workers)
                    if (other.fd >= 0) ::close(other.fd);
                // After a failed write the && keeps further lines from being sent, so no later
                // line follows a torn one. The exit code 3 then tells the parent.
                bool ok = true;
                // Seeds are dealt out in turn: with 3 workers and 7 seeds, worker 0 plays indexes
                // 0, 3 and 6, worker 1 plays 1 and 4, worker 2 plays 2 and 5.
                for (size_t i = w; i < seeds.size(); i += jobs)
                    playSeed(o, scene, seeds[i], base / ("seed-" + std::to_string(seeds[i])),
                             [&](const std::string& l) { ok = ok && writeAll(fds[1], l + "\n"); });
                ::close(fds[1]);
                ::_exit(ok ? 0 : 3);
            }
            ::close(fds[1]);
            // The parent's copy of the write end must be closed before the next fork, as it is
            // just above. Then only this worker holds one, and its exit shows up as end of file on
            // fds[0]; a copy left open would keep the loop below waiting.
            workers[w].pid = pid;
            workers[w].fd = fds[0];
        }
        int open = jobs;
        while (open > 0) {
            std::vector<pollfd> polls;
            std::vector<int> index;
            // The list is rebuilt each round from the pipes still open, so a place in it is not
            // the worker's number; index leads back from one to the other.
            for (int w = 0; w < jobs; ++w)
                if (workers[w].fd >= 0) polls.push_back({workers[w].fd, POLLIN, 0}), index.push_back(w);
            if (::poll(polls.data(), polls.size(), -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (size_t k = 0; k < polls.size(); ++k) {
                // POLLHUP and POLLERR have to be let through: a worker that closed its end may be
                // reported without POLLIN, and only the read below finds the end of file and
                // lowers `open`.
                if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Worker& wk = workers[index[k]];
                char buf[65536];
                ssize_t n = ::read(wk.fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ::close(wk.fd);
                    wk.fd = -1;
                    --open;
                    continue;
                }
                // A read can end anywhere in a line or hold many of them. Whole lines go to
                // take(), and the rest waits for the next read. A tail without a newline at end of
                // file is never taken, so half a row cannot reach the table.
                wk.pending.append(buf, static_cast<size_t>(n));
                size_t nl;
                while ((nl = wk.pending.find('\n')) != std::string::npos) {
                    take(wk.pending.substr(0, nl));
                    wk.pending.erase(0, nl + 1);
                }
            }
        }
        // Waiting comes after the pipes are drained: a worker blocked on a full pipe could not
        // exit. Collecting each one also leaves no zombies and turns a crash or the exit code 3
        // into a failed run.
        for (Worker& wk : workers) {
            int status = 0;
            if (::waitpid(wk.pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                broken = true;
        }
    }
    progress.finish();
    std::error_code ec;
    if (!o.keepData) std::filesystem::remove_all(base, ec);
    // The count is compared as well, since a seed that never reached the table must not pass
    // unseen into the averages. An empty shard passes with 0 of 0.
    if (broken || table.seeds().size() != seeds.size()) {
        std::cerr << "lanehold sim: a worker failed; " << table.seeds().size() << " of " << seeds.size()
                  << " seeds came back\n";
        return 2;
    }
    std::cout << "bot " << BotKindName(o.bot) << ", " << o.minutes << " minutes a seed, " << seeds.size()
              << " seeds"
              << (o.shardCount > 1
                      ? " (shard " + std::to_string(o.shard) + "/" + std::to_string(o.shardCount) + ")"
                      : "")
              << "\n";
    table.printSummary(std::cout);
    for (const auto& [seed, hash] : hashes) std::cout << "hash seed " << seed << ": " << hash << "\n";
    return table.writeOutputs(o.csv, o.plot, std::cerr) ? 0 : 2;
}

}  // namespace

// Reads all the files into one table before anything is printed, so an unreadable file ends the
// merge with 2 and no partial output.
int MergeSim(const std::vector<std::string>& files, const std::string& csv, const std::string& plot) {
    SimTable table;
    for (const std::string& f : files) {
        std::string error;
        if (!table.readCsv(f, error)) {
            std::cerr << "lanehold sim merge: " << error << "\n";
            return 2;
        }
    }
    if (table.seeds().empty()) {
        std::cerr << "lanehold sim merge: no rows in the given files\n";
        return 2;
    }
    // Without --csv the joined CSV goes to the standard output and the table to the error output.
    if (csv.empty()) {
        table.printSummary(std::cerr);
        table.writeCsv(std::cout);
    } else {
        table.printSummary(std::cout);
    }
    return table.writeOutputs(csv, plot, std::cerr) ? 0 : 2;
}

// Declares the options and returns the subcommand with the function that runs it. Nothing is
// played here: the variables get their values when the command line is parsed, and the function
// reads them afterwards.
Subcommand AddSimCommand(CLI::App& cli) {
    struct Options {
        SimOptions sim;
        std::string bot = "greedy", shard = "1/1";
        std::vector<std::string> mergeFiles;
        std::string mergeCsv, mergePlot;
    };
    // CLI11 keeps references to these variables and fills them in after this function has
    // returned. Shared ownership, with a copy in the returned function, keeps them alive until
    // then.
    auto o = std::make_shared<Options>();
    SimOptions& simOptions = o->sim;
    auto* sim = cli.add_subcommand("sim", "Bots play at full speed for balance work");
    sim->add_option("--bot", o->bot, "idle, greedy or tapper (default greedy)")
        ->check(CLI::IsMember({"idle", "greedy", "tapper"}));
    sim->add_option("--runs", simOptions.runs, "Seeds to play, from --seed on (default 1)")
        ->check(CLI::Range(1, 1000000));
    sim->add_option("--seed", simOptions.seed, "The first seed (default 1)")->check(CheckSeed);
    sim->add_option("--minutes", simOptions.minutes, "Minutes of play a seed, restarts included (default 30)")
        ->check(CLI::Range(1, 100000));
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1 and
    // keeps the default inside the range --jobs accepts.
    simOptions.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4096u));
    sim->add_option("--jobs", simOptions.jobs, "Worker processes (default: one a core)")
        ->check(CLI::Range(1, 4096));
    sim->add_option("--csv", simOptions.csv, "Write the per-minute samples to FILE");
    sim->add_option("--plot", simOptions.plot, "Write an SVG plot of level and money over time to FILE");
    sim->add_option("--shard", o->shard, "Play the K-th of N slices of the seeds, K/N (default 1/1)")
        ->check([](const std::string& s) {
            // Exactly three items must be read. "2/4" gives 3, "2/" gives 2, and "2/4x" gives 4
            // because the last %c catches the trailing character. An empty string is how a CLI11
            // check says the value is good.
            int k = 0, n = 0;
            char slash = 0, rest = 0;
            return std::sscanf(s.c_str(), "%d%c%d%c", &k, &slash, &n, &rest) == 3 && slash == '/' && k >= 1 &&
                           k <= n
                       ? std::string()
                       : std::string("expected K/N with 1 <= K <= N, such as 2/4");
        });
    sim->add_flag("--no-ads", simOptions.noAds, "Play without rewarded ads");
    sim->add_flag("--keep-data", simOptions.keepData,
                  "Keep each seed's data folder (save, log, analytics) under --data-dir, as seed-N");
    sim->add_flag("--hash", simOptions.hash, "Print each seed's state hash at its end");
    sim->add_option("--scene", simOptions.scene, "Scene file instead of the game's own");
    sim->add_option("--tables", simOptions.tables,
                    "Play the designer tables in DIR (such as assets/tables) without a rebuild")
        ->check(CLI::ExistingDirectory)
        ->excludes("--scene");
    auto* merge = sim->add_subcommand("merge", "Join the CSVs of several shards: their table, CSV and plot");
    merge->add_option("files", o->mergeFiles, "The shards' CSV files")->required()->check(CLI::ExistingFile);
    merge->add_option("--csv", o->mergeCsv, "Write the joined CSV to FILE (default: the standard output)");
    merge->add_option("--plot", o->mergePlot, "Write the plot of the joined samples to FILE");
    return {sim, [o, merge](const CommonOptions& common) {
                if (!NamedDataDir(common.dataDir)) return 2;
                // True when `merge` was on the command line; the options of sim itself are then
                // not used.
                if (*merge) return MergeSim(o->mergeFiles, o->mergeCsv, o->mergePlot);
                SimOptions options = o->sim;
                // The bot's name and the shard were checked during parsing, so the results of
                // these two conversions aren't tested again. They go into a copy, and the parsed
                // options stay as they were.
                ParseBotKind(o->bot, options.bot);
                std::sscanf(o->shard.c_str(), "%d/%d", &options.shard, &options.shardCount);
                // The seeds' folders go under the given one, else under a temporary one.
                options.dataDir = common.dataDirGiven ? common.dataDir.string() : "";
                return Simulate(options);
            }};
}

}  // namespace lh
