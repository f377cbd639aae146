// Local date and time: the saved text form and its parser, spans across daylight-saving changes,
// and the real and manual clocks.
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace lh {
namespace {

using namespace std::chrono;

sys_seconds utcAt(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// Switches the process to German time for one test and restores the previous zone afterwards.
class BerlinTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        if (old) saved_ = old;
        // The rule string is the same zone for machines without tzdata.
        const char* zone = std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")
                               ? "Europe/Berlin"
                               : "CET-1CEST,M3.5.0,M10.5.0/3";
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST(IsoText, FormatsWallTimeWithItsOffset) {
    struct Case {
        sys_seconds utc;
        int32_t offset;
        const char* text;
    };
    const Case cases[] = {
        {utcAt(2026, 12, 23, 9, 28, 14), 3600, "2026-12-23 10:28:14+01:00"},
        {utcAt(2026, 12, 23, 9, 28, 14), 0, "2026-12-23 09:28:14+00:00"},
        {utcAt(2027, 1, 1, 2, 0, 5), -5 * 3600, "2026-12-31 21:00:05-05:00"},  // local date is the day before
        {utcAt(2026, 6, 30, 22, 30, 0), 5 * 3600 + 1800, "2026-07-01 04:00:00+05:30"},
        {utcAt(2026, 3, 1, 5, 0, 0), -(3 * 3600 + 1800), "2026-03-01 01:30:00-03:30"},
        {utcAt(2028, 2, 29, 23, 59, 59), 0, "2028-02-29 23:59:59+00:00"},
        {utcAt(1890, 1, 1, 0, 0, 0), 3208, "1890-01-01 00:53:28+00:53:28"},  // a local mean time
    };
    for (const Case& c : cases) {
        LocalTime t{c.utc, c.offset};
        EXPECT_EQ(formatIso(t), c.text);
        std::optional<LocalTime> back = parseIso(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(*back, t) << c.text;
    }
}

TEST(IsoText, AcceptsTheCommonSpellingsOfTheSameMoment) {
    const LocalTime berlin{utcAt(2026, 12, 23, 9, 28, 14), 3600};
    EXPECT_EQ(parseIso("2026-12-23T10:28:14+01:00"), berlin);
    EXPECT_EQ(parseIso("2026-12-23 10:28:14+0100"), berlin);
    EXPECT_EQ(parseIso("2026-12-23 09:28:14Z"), (LocalTime{berlin.utc, 0}));
    EXPECT_EQ(parseIso("2026-12-23 09:28:14-00:00"), (LocalTime{berlin.utc, 0}));
}

TEST(IsoText, UnreadableTextGivesNothing) {
    const char* bad[] = {
        "",
        "yesterday",
        "2026-12-23",
        "2026-12-23 10:28:14",         // no offset
        "2026-12-23 10:28+01:00",      // no seconds
        "2026-12-23 10:28:14+01:00 ",  // trailing text
        " 2026-12-23 10:28:14+01:00",
        "2026-12-23 10:28:14.5+01:00",
        "2026-13-01 00:00:00+00:00",
        "2026-00-10 00:00:00+00:00",
        "2026-02-29 00:00:00+00:00",  // not a leap year
        "2026-04-31 00:00:00+00:00",
        "2026-12-23 24:00:00+01:00",
        "2026-12-23 10:60:00+01:00",
        "2026-12-23 10:28:60+01:00",
        "2026-12-23 10:28:14+24:00",
        "2026-12-23 10:28:14+01:60",
        "2026-12-23 10:28:14+1:00",
        "2026-12-23 10:28:14 +01:00",
        "2026/12/23 10:28:14+01:00",
        "23.12.2026 10:28:14",  // a regional format
        "12/23/2026 10:28:14 AM",
        "+2026-12-23 10:28:14+01:00",
        "2026-12-23 10:28:14+01:",
        "2026-12-23 10:28:14+01:00:",
    };
    for (const char* text : bad) EXPECT_FALSE(parseIso(text).has_value()) << '"' << text << '"';
    // Embedded NUL: the view's length counts, not C-string termination.
    EXPECT_FALSE(parseIso(std::string_view("2026-12-23 10:28:14+01:00\0", 26)).has_value());
}

TEST(Spans, AreMeasuredOnInstantsNotOnWallTime) {
    // 10:00 in New York and 16:00 in Berlin are the same instant.
    LocalTime newYork = *parseIso("2026-12-23 10:00:00-05:00");
    LocalTime berlin = *parseIso("2026-12-23 16:00:00+01:00");
    EXPECT_EQ(secondsBetween(newYork, berlin), 0.0);
    LocalTime later = *parseIso("2026-12-23 17:30:45+01:00");
    EXPECT_EQ(secondsBetween(berlin, later), 5445.0);
    EXPECT_DOUBLE_EQ(minutesBetween(berlin, later), 90.75);
    EXPECT_DOUBLE_EQ(hoursBetween(berlin, later), 5445.0 / 3600.0);
    EXPECT_EQ(secondsBetween(later, berlin), -5445.0);  // a stored moment in the future
}

TEST_F(BerlinTime, ProcessZoneGivesWinterAndSummerOffsets) {
    TimeZone zone = TimeZone::process();
    EXPECT_EQ(formatIso(zone.at(utcAt(2026, 1, 15, 12, 0, 0))), "2026-01-15 13:00:00+01:00");
    EXPECT_EQ(formatIso(zone.at(utcAt(2026, 7, 15, 12, 0, 0))), "2026-07-15 14:00:00+02:00");
    // The second before and the second of the spring change.
    EXPECT_EQ(formatIso(zone.at(utcAt(2026, 3, 29, 0, 59, 59))), "2026-03-29 01:59:59+01:00");
    EXPECT_EQ(formatIso(zone.at(utcAt(2026, 3, 29, 1, 0, 0))), "2026-03-29 03:00:00+02:00");
}

TEST_F(BerlinTime, SpansAcrossDaylightSavingChangesAreTrueElapsedTime) {
    // Spring: the wall clock jumps from 02:00 to 03:00, so 3 wall hours are 2 real ones.
    LocalTime before = *parseIso("2026-03-29 00:30:00+01:00");
    LocalTime after = *parseIso("2026-03-29 03:30:00+02:00");
    EXPECT_EQ(hoursBetween(before, after), 2.0);
    // Autumn: 02:30 comes twice; the second one is an hour after the first.
    LocalTime first = *parseIso("2026-10-25 02:30:00+02:00");
    LocalTime second = *parseIso("2026-10-25 02:30:00+01:00");
    EXPECT_EQ(secondsBetween(first, second), 3600.0);

    // A manual clock on the process zone shows the jump in its text and not in its spans.
    ManualClock clock(before);
    clock.advance(2 * 3600);
    EXPECT_EQ(formatIso(clock.now()), "2026-03-29 03:30:00+02:00");
    EXPECT_EQ(secondsBetween(before, clock.now()), 7200.0);
    // What was written before the change reads back to the same instant after it.
    EXPECT_EQ(secondsBetween(*parseIso(formatIso(before)), clock.now()), 7200.0);
}

TEST_F(BerlinTime, LocalTextIsReadInTheClocksZone) {
    EXPECT_EQ(parseLocalDateTime("2026-07-01 12:00:00", TimeZone::process()),
              (LocalTime{utcAt(2026, 7, 1, 10, 0, 0), 7200}));
    EXPECT_EQ(parseLocalDateTime("2026-12-01 12:00:00", TimeZone::process()),
              (LocalTime{utcAt(2026, 12, 1, 11, 0, 0), 3600}));
    EXPECT_EQ(parseLocalDateTime("2026-12-01 12:00:00", TimeZone::fixed(-8 * 3600)),
              (LocalTime{utcAt(2026, 12, 1, 20, 0, 0), -8 * 3600}));
    ManualClock fixedClock(utcAt(2026, 1, 1, 0, 0, 0), TimeZone::fixed(0));
    EXPECT_EQ(fixedClock.parseLocal("2026-07-01 12:00:00"), (LocalTime{utcAt(2026, 7, 1, 12, 0, 0), 0}));
    for (const char* bad : {"2026-07-01", "2026-07-01 12:00:00+02:00", "2026-07-32 12:00:00", "noon"}) {
        EXPECT_FALSE(parseLocalDateTime(bad, TimeZone::process()).has_value()) << bad;
    }
}

TEST(ManualClockTest, MovesOnlyWhenTold) {
    const sys_seconds start = utcAt(2026, 12, 23, 9, 28, 14);
    ManualClock clock(start, TimeZone::fixed(3600));
    EXPECT_EQ(formatIso(clock.now()), "2026-12-23 10:28:14+01:00");
    EXPECT_EQ(clock.now(), clock.now());
    // Fractions accumulate and show once they make a whole second.
    clock.advance(0.4);
    clock.advance(0.4);
    EXPECT_EQ(clock.now().utc, start);
    clock.advance(0.4);
    EXPECT_EQ(clock.now().utc, start + seconds{1});
    clock.advance(-61);
    EXPECT_EQ(formatIso(clock.now()), "2026-12-23 10:27:14+01:00");
    clock.advance(std::numeric_limits<double>::quiet_NaN());
    clock.advance(std::numeric_limits<double>::infinity());
    clock.advance(1e300);
    EXPECT_EQ(formatIso(clock.now()), "2026-12-23 10:27:14+01:00");
    clock.set(*parseIso("2027-01-01 00:00:00+09:00"));  // sets the instant; the offset stays the clock's
    EXPECT_EQ(formatIso(clock.now()), "2026-12-31 16:00:00+01:00");
    clock.advance(8 * 3600 + 0.6);
    EXPECT_EQ(formatIso(clock.now()), "2027-01-01 00:00:00+01:00");
}

TEST(SystemClockTest, GivesTheProcessLocalTimeNow) {
    SystemClock clock;
    const std::time_t before = std::time(nullptr);
    LocalTime now = clock.now();
    const std::time_t after = std::time(nullptr);
    const std::time_t got = static_cast<std::time_t>(now.utc.time_since_epoch().count());
    EXPECT_GE(got, before);
    EXPECT_LE(got, after);
    std::tm local{};
    localtime_r(&got, &local);
    EXPECT_EQ(now.offsetSeconds, local.tm_gmtoff);
    EXPECT_EQ(parseIso(formatIso(now)), now);
}

}  // namespace
}  // namespace lh
