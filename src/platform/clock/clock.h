// The local date and time: moments, their ISO 8601 text form and parser, spans between them,
// and the clocks that give "now" (the real one and a manual one for tests and scripted plays).
// A moment is a UTC instant plus the zone offset in force there, so spans across a daylight-saving
// change are true elapsed time, while the text still shows the player's wall-clock time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lh {

struct LocalTime {
    std::chrono::sys_seconds utc{};  // the instant
    int32_t offsetSeconds = 0;       // local wall time = utc + offsetSeconds

    std::chrono::local_seconds wall() const;
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Where wall-clock times are read: the process's zone (TZ, as localtime_r sees it) or a fixed offset.
class TimeZone {
public:
    static TimeZone process() { return TimeZone(false, 0); }
    static TimeZone fixed(int32_t offsetSeconds) { return TimeZone(true, offsetSeconds); }

    bool isFixed() const { return fixed_; }
    int32_t offsetAt(std::chrono::sys_seconds utc) const;
    LocalTime at(std::chrono::sys_seconds utc) const { return LocalTime{utc, offsetAt(utc)}; }
    // A wall time that a daylight-saving jump skips or repeats is resolved the way mktime does.
    std::optional<LocalTime> fromWall(std::chrono::local_seconds wall) const;

private:
    TimeZone(bool fixed, int32_t offset) : fixed_(fixed), offset_(offset) {}
    bool fixed_;
    int32_t offset_;
};

// "2026-12-23 10:28:14+01:00". An offset with seconds (old local mean times) is written as +HH:MM:SS.
std::string formatIso(const LocalTime& moment);
// Reads what formatIso writes, also with 'T' between date and time, "Z", or an offset as +HHMM.
// Anything else, including impossible dates and trailing text, gives nullopt.
std::optional<LocalTime> parseIso(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" with no offset, read as wall time in `zone`.
std::optional<LocalTime> parseLocalDateTime(std::string_view text, const TimeZone& zone);

// Spans from `from` to `to`, negative when `to` is earlier; computed on the instants, offsets play no part.
double secondsBetween(const LocalTime& from, const LocalTime& to);
double minutesBetween(const LocalTime& from, const LocalTime& to);
double hoursBetween(const LocalTime& from, const LocalTime& to);

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
    virtual TimeZone zone() const = 0;
    // Reads "YYYY-MM-DD HH:MM:SS" in this clock's zone.
    std::optional<LocalTime> parseLocal(std::string_view text) const {
        return parseLocalDateTime(text, zone());
    }
};

class SystemClock : public Clock {
public:
    LocalTime now() const override;
    TimeZone zone() const override { return TimeZone::process(); }
};

// Stands still until moved. Its offsets follow `zone` at each instant, so advancing across a
// daylight-saving change shifts the wall time the way a real device does.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::sys_seconds start, TimeZone zone = TimeZone::process());
    explicit ManualClock(const LocalTime& start, TimeZone zone = TimeZone::process())
        : ManualClock(start.utc, zone) {}

    LocalTime now() const override;
    TimeZone zone() const override { return zone_; }

    // Fractions of a second accumulate; now() shows whole seconds. Non-finite or absurdly large steps are
    // ignored.
    void advance(double seconds);
    void set(std::chrono::sys_seconds utc);
    void set(const LocalTime& moment) { set(moment.utc); }

private:
    std::chrono::sys_time<std::chrono::microseconds> utc_;
    TimeZone zone_;
};

}  // namespace lh
