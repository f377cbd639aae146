/*
 * Turns date text into UTC instants with an offset and back, and supplies the current moment from
 * the system or from a clock moved by hand. The parsers pass one cursor, pos, through small
 * readers that advance it only on success, so a caller can try alternatives and finally check that
 * the whole text was used. TimeZone supplies the offsets, by plain arithmetic for a fixed zone and
 * through the C library otherwise. Both clocks cut their instant to whole seconds before asking
 * the zone for the offset.
 */
#include "platform/clock/clock.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace lh {

namespace {

using namespace std::chrono;

// Reads exactly `width` decimal digits.
bool readDigits(std::string_view text, size_t& pos, int width, int& out) {
    // Checking the full width first lets the loop index without further bounds checks.
    if (pos + width > text.size()) return false;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // pos and out change only once every digit has passed, so a failed read leaves both as they
    // were.
    pos += width;
    out = value;
    return true;
}

bool readChar(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// "YYYY-MM-DD HH:MM:SS" (or with 'T'); validates the calendar and the clock fields.
std::optional<local_seconds> readWall(std::string_view text, size_t& pos) {
    int y, mo, d, h, mi, s;
    if (!readDigits(text, pos, 4, y) || !readChar(text, pos, '-') || !readDigits(text, pos, 2, mo) ||
        !readChar(text, pos, '-') || !readDigits(text, pos, 2, d)) {
        return std::nullopt;
    }
    // The second attempt works because a failed readChar does not move pos.
    if (!readChar(text, pos, ' ') && !readChar(text, pos, 'T')) return std::nullopt;
    if (!readDigits(text, pos, 2, h) || !readChar(text, pos, ':') || !readDigits(text, pos, 2, mi) ||
        !readChar(text, pos, ':') || !readDigits(text, pos, 2, s)) {
        return std::nullopt;
    }
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() rejects days such as 2026-02-30. The clock fields need only upper bounds, since
    // readDigits accepts no sign; a leap second written as :60 is refused.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return local_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

// "Z", "+HH:MM", "+HH:MM:SS" or "+HHMM" (and the same with '-').
std::optional<int32_t> readOffset(std::string_view text, size_t& pos) {
    if (readChar(text, pos, 'Z')) return 0;
    int sign = 1;
    if (readChar(text, pos, '-')) {
        sign = -1;
    } else if (!readChar(text, pos, '+')) {
        return std::nullopt;
    }
    int h, m, s = 0;
    if (!readDigits(text, pos, 2, h)) return std::nullopt;
    bool colon = readChar(text, pos, ':');
    if (!readDigits(text, pos, 2, m)) return std::nullopt;
    // Seconds are looked for only after an offset with a colon. In "+0100:30" the ":30" stays
    // unread, and parseIso then rejects the text as having a tail.
    if (colon && readChar(text, pos, ':') && !readDigits(text, pos, 2, s)) return std::nullopt;
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    // The sign covers the whole sum: "-03:30" gives -(3 * 3600 + 30 * 60) = -12600.
    return sign * (h * 3600 + m * 60 + s);
}

}  // namespace

local_seconds LocalTime::wall() const {
    return local_seconds{utc.time_since_epoch() + seconds{offsetSeconds}};
}

int32_t TimeZone::offsetAt(sys_seconds utc) const {
    if (fixed_) return offset_;
    std::time_t t = static_cast<std::time_t>(utc.time_since_epoch().count());
    std::tm local{};
    // localtime_r returns null when the year does not fit in std::tm; such an instant is treated
    // as having offset 0.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

std::optional<LocalTime> TimeZone::fromWall(local_seconds wall) const {
    if (fixed_) {
        // The inverse of wall(): with offset 3600, wall time 10:28:14 becomes 09:28:14 UTC.
        return LocalTime{sys_seconds{wall.time_since_epoch() - seconds{offset_}}, offset_};
    }
    // floor rounds toward the past, so a time before 1970 still lands on its own day and the
    // remainder stays within 0 to 24 hours.
    local_days dayPart = floor<days>(wall);
    year_month_day ymd{dayPart};
    hh_mm_ss<seconds> clock{wall - dayPart};
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    fields.tm_year = static_cast<int>(ymd.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    fields.tm_hour = static_cast<int>(clock.hours().count());
    fields.tm_min = static_cast<int>(clock.minutes().count());
    fields.tm_sec = static_cast<int>(clock.seconds().count());
    fields.tm_isdst = -1;  // let the zone decide whether daylight saving is in force
    // mktime returns -1 on failure but also for the second just before the epoch. errno is cleared
    // first so that the two can be told apart.
    errno = 0;
    std::time_t t = std::mktime(&fields);
    if (t == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    // The offset is looked up again from the resulting instant, so for a skipped wall time the
    // result's wall() can differ from the one passed in.
    return at(sys_seconds{seconds{t}});
}

std::string formatIso(const LocalTime& moment) {
    local_seconds wall = moment.wall();
    local_days dayPart = floor<days>(wall);
    year_month_day ymd{dayPart};
    hh_mm_ss<seconds> clock{wall - dayPart};
    int32_t off = moment.offsetSeconds;
    char sign = off < 0 ? '-' : '+';
    // The magnitude is split into hours and minutes so the sign is printed once: -12600 prints as
    // "-03:30".
    long abs = off < 0 ? -static_cast<long>(off) : off;
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02ld:%02ld:%02ld%c%02ld:%02ld",
                          static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                          static_cast<unsigned>(ymd.day()), static_cast<long>(clock.hours().count()),
                          static_cast<long>(clock.minutes().count()),
                          static_cast<long>(clock.seconds().count()), sign, abs / 3600, (abs / 60) % 60);
    std::string out(buf, n > 0 ? static_cast<size_t>(n) : 0);
    // An offset of 1172 seconds has printed as +00:19 so far, and this adds ":32". buf can be
    // reused because out already holds its own copy.
    if (abs % 60 != 0) {
        std::snprintf(buf, sizeof buf, ":%02ld", abs % 60);
        out += buf;
    }
    return out;
}

std::optional<LocalTime> parseIso(std::string_view text) {
    size_t pos = 0;
    std::optional<local_seconds> wall = readWall(text, pos);
    if (!wall) return std::nullopt;
    std::optional<int32_t> offset = readOffset(text, pos);
    if (!offset || pos != text.size()) return std::nullopt;
    // "2026-12-23 10:28:14+01:00" is stored as 09:28:14 UTC with offset 3600, so the written
    // offset is kept as well as the instant.
    return LocalTime{sys_seconds{wall->time_since_epoch() - seconds{*offset}}, *offset};
}

std::optional<LocalTime> parseLocalDateTime(std::string_view text, const TimeZone& zone) {
    size_t pos = 0;
    std::optional<local_seconds> wall = readWall(text, pos);
    // Text with an offset after the seconds is refused here, because readWall stops before it and
    // pos falls short of the end.
    if (!wall || pos != text.size()) return std::nullopt;
    return zone.fromWall(*wall);
}

double secondsBetween(const LocalTime& from, const LocalTime& to) {
    return static_cast<double>((to.utc - from.utc).count());
}

double minutesBetween(const LocalTime& from, const LocalTime& to) {
    return secondsBetween(from, to) / 60.0;
}

double hoursBetween(const LocalTime& from, const LocalTime& to) {
    return secondsBetween(from, to) / 3600.0;
}

LocalTime SystemClock::now() const {
    return TimeZone::process().at(floor<seconds>(system_clock::now()));
}

ManualClock::ManualClock(sys_seconds start, TimeZone zone) : utc_(start), zone_(zone) {}

LocalTime ManualClock::now() const {
    // The fraction stays in utc_, so two steps of 0.5 starting from a whole second move the shown
    // time by one second.
    return zone_.at(floor<seconds>(utc_));
}

void ManualClock::advance(double seconds) {
    // Beyond a few hundred thousand years the step could not be held in microseconds.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13) return;
    // A step is rounded to the nearest microsecond, so 1.5 adds 1500000. A negative step moves the
    // clock back.
    utc_ += microseconds{static_cast<int64_t>(std::llround(seconds * 1e6))};
}

// Replaces the whole value, so any fraction gathered by advance() is dropped too.
void ManualClock::set(sys_seconds utc) {
    utc_ = utc;
}

}  // namespace lh
