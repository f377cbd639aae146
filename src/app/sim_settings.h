// The settings a designer names for `lanehold sim`: the schedule of sessions a seed plays on one save, the
// bots' ad policy and their skill. Each reads from a short text and writes itself back the same way, so the
// CSV and the plot can say what they measured.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lh {

// "3x10m@08,13,20 for 7d": sessions a day, minutes each, the hours they start at, days. Without hours the
// sessions spread evenly from 08 to 20 (one alone starts at 12); without days it is one day.
struct SimSchedule {
    int perDay = 1;
    int minutes = 30;
    int days = 1;
    std::vector<int> hours;  // one a session of a day, rising
    bool plain = true;       // no schedule given: one session of `minutes` at the clock's start

    int totalMinutes() const { return perDay * minutes * days; }
};

// False and one sentence in `error` when `text` is not a schedule or its sessions overlap.
bool ParseSchedule(const std::string& text, SimSchedule& out, std::string& error);
// The schedule as ParseSchedule reads it; for a plain run "Nm".
std::string ScheduleText(const SimSchedule& schedule);

// One session of a schedule: its day and number (both from 1), when it starts, how long it lasts.
struct SimSession {
    int day = 1;
    int number = 1;  // counted over the whole schedule
    std::chrono::sys_seconds start;
    int minutes = 0;
};
// The sessions in order. A plain run's one session starts at `clockStart`; a schedule's days begin at the
// midnight (UTC) of the day of `clockStart`.
std::vector<SimSession> SessionsOf(const SimSchedule& schedule, std::chrono::sys_seconds clockStart);

// When a bot watches the rewarded ads it is offered: never; only when it cannot pay what it came for (a
// unit, a research, a tower, an upgrade), to continue a lost run and for the bonuses while short of money;
// or every offer on every visit.
enum class AdsPolicy { Never, WhenStuck, Always };
bool ParseAdsPolicy(const std::string& word, AdsPolicy& out);
const char* AdsPolicyName(AdsPolicy policy);

// How a bot plays with its fingers. The default is the sharp player of the first bots: no pause before a
// shop visit, every tap on its mark, a visit every second. "spread" draws a player for each seed from the
// seed (the bot's own random, never the game's): reaction 0.2 to 1.2 s, 0 to 15 % of taps beside their
// mark, a visit every 1 to 4 s.
struct BotSkill {
    double reactionS = 0;  // seconds between deciding to visit the shop and the first tap
    double missShare = 0;  // share of taps that land beside their mark
    double shopEveryS = 1;
    bool spread = false;

    bool sharp() const { return !spread && reactionS == 0 && missShare == 0 && shopEveryS == 1; }
    // The player of `seed`: this one, or drawn from the seed when spread.
    BotSkill forSeed(uint64_t seed) const;
};
// "sharp", "spread" or "reaction=S,miss=P,shop=S" (any of the three, the others as sharp).
bool ParseSkill(const std::string& text, BotSkill& out, std::string& error);
std::string SkillText(const BotSkill& skill);

// Which spell the greedy bot casts when a crowd is on the lanes: the first of the bar it can pay (as the
// first bots did), or every spell in turn, the one cast longest ago first.
enum class SpellChoice { First, Every };
bool ParseSpellChoice(const std::string& word, SpellChoice& out);
const char* SpellChoiceName(SpellChoice choice);

}  // namespace lh
