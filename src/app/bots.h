// The simulator's bots: a player that plays one data folder for a number of minutes, run after run, with
// only what a player has: fingers on the real buttons (through the Input service and the touch reach, as
// the window feeds them), taps on enemies through the camera, and what the screen shows (prices greyed
// when they cannot be paid). What it measures comes back as per-minute samples and one record per lost run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app_host.h"
#include "app/sim_settings.h"

namespace lh {

enum class BotKind { Idle, Greedy, Tapper };

// "idle", "greedy", "tapper"; false for any other word.
bool ParseBotKind(const std::string& word, BotKind& out);
const char* BotKindName(BotKind kind);

// One minute of play, the totals as they stand at its end.
struct SimSample {
    int minute = 0;
    int level = 0;          // of the run being played
    int bestLevel = 0;      // the highest any run reached so far
    int firstRunLevel = 0;  // where the first run ended (by a defeat or the app's quit), or stands
    long long money = 0;
    long long earned =
        0;  // every rise of the wallet's money after the first frame (the starting capital is not counted)
    long long spent = 0;  // every fall of it: purchases
    long long kills = 0;
    int losses = 0;
    double buyWaitMax = 0;       // seconds: the longest wait for a purchase after a lost run's restart
    double firstRunSeconds = 0;  // how long the first run lasted (or has lasted so far)
    int day = 1;                 // of the schedule, from 1
    int session = 1;             // counted over the schedule, from 1
    int researches = 0;          // squad-line researches finished (a relaunch counts those ended while away)
    int upgrades = 0;            // timed upgrades finished
    int ads = 0;                 // videos watched to their end
    double adSeconds = 0;        // of play spent watching them
    double buyGap = 0;           // seconds: the longest play without a purchase this day (the open one too)
    double firstUpgradeS = -1;   // seconds into the first run when a timed upgrade was first bought; -1 none
    double firstRunBuyGap = 0;   // seconds: the median gap between purchases in the first run
    long long offline = 0;       // money the offline earnings paid at relaunches
    long long dailyBonus = 0;    // money the daily bonus paid
    long long peakMoney = 0;     // the most the wallet held at any frame so far
};

struct SimRunResult {
    uint64_t seed = 0;
    std::vector<SimSample> samples;
    std::string hash;  // the state hash at the end (when asked for)
};

struct BotOptions {
    BotKind kind = BotKind::Greedy;
    std::vector<SimSession> sessions;  // in order; the app quits and relaunches between two
    AdsPolicy ads = AdsPolicy::Never;  // which rewarded ads the greedy bot watches
    BotSkill skill;                    // this seed's player
    SpellChoice spells = SpellChoice::First;
    bool hash = false;
};

// Plays one seed in `app` (a fresh data folder) session after session: sets the clock to the session's
// start, launches, plays its minutes of 60 fps frames with restarts after every defeat, and quits. `progress`
// is told each finished minute of play.
SimRunResult PlayBot(AppHost& app, const BotOptions& options,
                     const std::function<void(int minute)>& progress);

}  // namespace lh
