/*
 * Turns the texts that set up a simulated run into values and back: a schedule of sessions, an ad
 * policy, a bot's skill and a spell choice. The schedule is read by a cursor that small readers
 * push along the text, then checked for range, order and overlap, and SessionsOf expands it into
 * dated sessions without checking again. The parsers write their result only on success. A spread
 * skill is just a request until forSeed turns it into one fixed player for a seed.
 */
#include "app/sim_settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include "app/word_table.h"

namespace lh {

namespace {

// Reads a whole number at `at`, moving past it; false when none is there or it is out of int's range.
bool readNumber(const std::string& s, size_t& at, int& out) {
    const char* begin = s.data() + at;
    // from_chars takes a minus sign but no leading blank, so callers skip blanks first and check
    // the range afterwards.
    auto [p, ec] = std::from_chars(begin, s.data() + s.size(), out);
    if (ec != std::errc() || p == begin) return false;
    at += static_cast<size_t>(p - begin);
    return true;
}

void skipSpaces(const std::string& s, size_t& at) {
    while (at < s.size() && s[at] == ' ') ++at;
}

bool readWord(const std::string& s, size_t& at, const std::string& word) {
    // Blanks are passed even when the word is absent, so a failed try for an optional part leaves
    // the cursor at the next thing to read. `at` must not exceed the size, or compare throws.
    skipSpaces(s, at);
    if (s.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    skipSpaces(s, at);
    return true;
}

bool parseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up, so '2s' fails; from_chars also reads 'inf' and 'nan', which
    // isfinite refuses.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

std::string realText(double v) {
    char buf[32];
    // Six significant digits: 23/60 is written as 0.383333.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

constexpr int kMinutesADay = 24 * 60;

}  // namespace

bool ParseSchedule(const std::string& text, SimSchedule& out, std::string& error) {
    const std::string usage =
        "expected SESSIONSxMINUTESm[@HH,HH,...] [for DAYSd], such as '3x10m@08,13,20 for 7d'";
    SimSchedule s;
    s.plain = false;
    size_t at = 0;
    skipSpaces(text, at);
    if (!readNumber(text, at, s.perDay) || !readWord(text, at, "x") || !readNumber(text, at, s.minutes) ||
        !readWord(text, at, "m")) {
        error = usage;
        return false;
    }
    if (s.perDay < 1 || s.perDay > 24 || s.minutes < 1 || s.minutes > kMinutesADay) {
        error = "a day holds 1 to 24 sessions of 1 to 1440 minutes";
        return false;
    }
    if (readWord(text, at, "@")) {
        // An '@' must bring at least one hour and each comma another, so '3x10m@' fails on the
        // missing number.
        do {
            int h = 0;
            skipSpaces(text, at);
            if (!readNumber(text, at, h) || h < 0 || h > 23) {
                error = "the hours a session starts at are 00 to 23";
                return false;
            }
            s.hours.push_back(h);
        } while (readWord(text, at, ","));
        if (static_cast<int>(s.hours.size()) != s.perDay) {
            error = "'" + text + "' gives " + std::to_string(s.hours.size()) + " hours for " +
                    std::to_string(s.perDay) + " sessions a day";
            return false;
        }
    } else if (s.perDay == 1) {
        // One session has its own case because the spread below divides by perDay - 1.
        s.hours = {12};
    } else {
        // Integer division rounds down to whole hours: 3 sessions start at 8, 14 and 20. From 14
        // sessions on, two starts share an hour and the check for rising hours below refuses them,
        // so such a day needs its hours written out.
        for (int i = 0; i < s.perDay; ++i) s.hours.push_back(8 + i * 12 / (s.perDay - 1));
    }
    if (readWord(text, at, "for")) {
        if (!readNumber(text, at, s.days) || !readWord(text, at, "d") || s.days < 1 || s.days > 3650) {
            error = "the days are 1 to 3650, such as 'for 7d'";
            return false;
        }
    }
    // readWord has already passed trailing blanks, so whatever is left is text the schedule has no
    // place for.
    if (at != text.size()) {
        error = usage;
        return false;
    }
    // Each session ends before the next begins, the last before the first of the next day.
    for (int i = 0; i < s.perDay; ++i) {
        // Minutes from midnight, which may pass 1440: a single session at 12 lasting 1440 minutes
        // ends at 2160, exactly when the next day's begins (1440 + 720), and is allowed.
        const int end = s.hours[i] * 60 + s.minutes;
        const int next = i + 1 < s.perDay ? s.hours[i + 1] * 60 : kMinutesADay + s.hours[0] * 60;
        if (i + 1 < s.perDay && s.hours[i + 1] <= s.hours[i]) {
            error = "the hours of the sessions rise through the day";
            return false;
        }
        if (end > next) {
            error = "the session at " + std::to_string(s.hours[i]) + ":00 runs into the next one";
            return false;
        }
    }
    out = s;
    return true;
}

// Hours and days are written even when they were defaulted: '3x10m' comes back as '3x10m@08,14,20
// for 1d'. The plain form has no 'x', so ParseSchedule does not read it.
std::string ScheduleText(const SimSchedule& s) {
    if (s.plain) return std::to_string(s.minutes) + "m";
    std::string t = std::to_string(s.perDay) + "x" + std::to_string(s.minutes) + "m@";
    for (size_t i = 0; i < s.hours.size(); ++i) {
        char h[8];
        std::snprintf(h, sizeof h, "%s%02d", i ? "," : "", s.hours[i]);
        t += h;
    }
    return t + " for " + std::to_string(s.days) + "d";
}

std::vector<SimSession> SessionsOf(const SimSchedule& s, std::chrono::sys_seconds clockStart) {
    if (s.plain) return {SimSession{1, 1, clockStart, s.minutes}};
    // Hours count from this midnight, so a clock at 15:00 still gets a first session at 08:00,
    // before clockStart.
    const auto midnight = std::chrono::floor<std::chrono::days>(clockStart);
    std::vector<SimSession> out;
    // The number is the list's size before the push, plus one: with 3 sessions a day, day 2 opens
    // with number 4.
    for (int d = 0; d < s.days; ++d)
        for (int i = 0; i < s.perDay; ++i)
            out.push_back(
                {d + 1, static_cast<int>(out.size()) + 1,
                 std::chrono::sys_seconds{midnight + std::chrono::days{d} + std::chrono::hours{s.hours[i]}},
                 s.minutes});
    return out;
}

constexpr WordTable<AdsPolicy, 3> kAdsPolicies{
    {{{AdsPolicy::Never, "never"}, {AdsPolicy::WhenStuck, "when-stuck"}, {AdsPolicy::Always, "always"}}}};

bool ParseAdsPolicy(const std::string& word, AdsPolicy& out) {
    return kAdsPolicies.parse(word, out);
}

const char* AdsPolicyName(AdsPolicy policy) {
    return kAdsPolicies.name(policy);
}

BotSkill BotSkill::forSeed(uint64_t seed) const {
    if (!spread) return *this;
    // The bot's own stream: the game's random stays untouched, so a seed's game plays the same numbers.
    std::mt19937_64 draw(seed * 0x9E3779B97F4A7C15ull + 0x5EED);
    // The top 53 bits of a draw, divided by 2^53, give a double in [0, 1). Done by hand because
    // the standard fixes the engine's numbers but not those of its distributions.
    auto between = [&draw](double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(draw() >> 11) / static_cast<double>(1ull << 53);
    };
    // A fresh skill has `spread` off, so the drawn player is final. The order of the three draws
    // is part of the result: swapping them gives every seed another player.
    BotSkill s;
    s.reactionS = std::round(between(0.2, 1.2) * 60) / 60;
    s.missShare = std::round(between(0.0, 0.15) * 100) / 100;
    s.shopEveryS = std::round(between(1.0, 4.0) * 60) / 60;
    return s;
}

bool ParseSkill(const std::string& text, BotSkill& out, std::string& error) {
    BotSkill s;
    if (text == "sharp") {
        out = s;
        return true;
    }
    if (text == "spread") {
        s.spread = true;
        out = s;
        return true;
    }
    const std::string usage =
        "expected sharp, spread or reaction=S,miss=P,shop=S (such as reaction=0.5,shop=2)";
    size_t from = 0;
    while (from <= text.size()) {
        // Without a further comma the part runs to the end, and `from` then becomes size + 1,
        // which ends the loop. An empty text or a trailing comma still yields one empty part,
        // refused for its missing '='.
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, comma - from);
        const size_t eq = part.find('=');
        double v = 0;
        if (eq == std::string::npos || !parseReal(part.substr(eq + 1), v)) {
            error = usage;
            return false;
        }
        const std::string key = part.substr(0, eq);
        // A key given twice keeps its last value.
        if (key == "reaction" && v >= 0 && v <= 10)
            s.reactionS = v;
        else if (key == "miss" && v >= 0 && v <= 1)
            s.missShare = v;
        else if (key == "shop" && v >= 1.0 / 60 && v <= 600)
            s.shopEveryS = v;
        else {
            error = "'" + part + "': reaction takes 0 to 10 s, miss 0 to 1, shop 1/60 to 600 s; " + usage;
            return false;
        }
        from = comma + 1;
    }
    out = s;
    return true;
}

std::string SkillText(const BotSkill& s) {
    if (s.spread) return "spread";
    // Values equal to the defaults read as 'sharp' too, however they were typed.
    if (s.sharp()) return "sharp";
    return "reaction=" + realText(s.reactionS) + ",miss=" + realText(s.missShare) +
           ",shop=" + realText(s.shopEveryS);
}

bool ParseSpellChoice(const std::string& word, SpellChoice& out) {
    if (word == "first")
        out = SpellChoice::First;
    else if (word == "every")
        out = SpellChoice::Every;
    else
        return false;
    return true;
}

const char* SpellChoiceName(SpellChoice choice) {
    return choice == SpellChoice::Every ? "every" : "first";
}

}  // namespace lh
