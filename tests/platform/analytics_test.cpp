// The analytics and social layers: what reaches analytics.jsonl, when, and what a failure does.
#include "platform/analytics/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/social/social.h"

using namespace lh;

namespace {

// Runs the analytics writer against real files in the temp directory, then the social layer's
// start-up. Tests that report events attach an Analytics to the fixture's World, report, and step
// the world, because lines reach the file only when the frame ends. Line sinks get the same text
// at the moment of the report, whether or not the file can be written. Each directory is named by
// test and process id and emptied first, so leftovers from a process with the same id can't add
// lines.
std::filesystem::path freshDir(const char* name) {
    auto d = std::filesystem::temp_directory_path() /
             ("lanehold-analytics-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // Capture has to be on before a test runs, since the unwritable-file test counts warnings
    // through log.lines().
    void SetUp() override { log.setCapture(true); }
    Log log;
    // No test advances this clock, so an event's time can still be compared with clock.now() after
    // the frame has been stepped.
    ManualClock clock{std::chrono::sys_seconds{std::chrono::seconds{1'800'000'000}}, TimeZone::fixed(3600)};
    World w;
};

TEST_F(AnalyticsTest, LinesKeepKeyOrderAndValueTypesAndLandAtTheEndOfTheFrame) {
    auto dir = freshDir("order");
    Analytics a(dir, "run-1", &clock, &log);
    a.attach(w);
    // The number 3 goes in as text and the loop count as an integer; the type checks below need
    // the file to keep that difference.
    a.ReportEvent("level_start", {{"level_type", std::string("normal")},
                                  {"level_number", std::string("3")},
                                  {"level_loop", 1},
                                  {"level_random", std::string("0")}});
    EXPECT_TRUE(ReadAnalyticsFile(dir / Analytics::kFileName).empty());  // buffered until the frame ends
    w.step(1.0 / 60);
    auto events = ReadAnalyticsFile(dir / Analytics::kFileName);
    ASSERT_EQ(events.size(), 1u);
    const auto& e = events[0];
    EXPECT_EQ(e["name"], "level_start");
    // The expected order is the order of the report, not the alphabet: a sorted JSON object would
    // put level_loop first and fail here.
    std::vector<std::string> keys;
    for (auto it = e["params"].begin(); it != e["params"].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"level_type", "level_number", "level_loop", "level_random"}));
    EXPECT_TRUE(e["params"]["level_number"].is_string());
    EXPECT_TRUE(e["params"]["level_loop"].is_number_integer());
    EXPECT_EQ(e["run"], "run-1");
    EXPECT_EQ(e["time"], formatIso(clock.now()));
}

TEST_F(AnalyticsTest, ATextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    // Writing the line used to throw from the JSON library and end the game.
    auto dir = freshDir("utf8");
    Analytics a(dir, "run-1", &clock, &log);
    a.attach(w);
    // Byte ff can't occur in UTF-8, and c3 opens a two-byte sequence that the string ends too
    // early. Each becomes one U+FFFD, written ef bf bd, so two appear.
    a.ReportEvent("video_ads_started", {{"placement", std::string("bonus\xff\xc3")}, {"level", 2}});
    w.step(1.0 / 60);
    auto events = ReadAnalyticsFile(dir / Analytics::kFileName);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["params"]["placement"], "bonus\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(events[0]["params"]["level"], 2);
}

TEST_F(AnalyticsTest, AnUnwritableFileIsLoggedOnceAndTheGameGoesOn) {
    auto dir = freshDir("unwritable");
    // Opening a directory for writing fails even for a privileged user, which removing write
    // permission would not ensure.
    std::filesystem::create_directories(dir / Analytics::kFileName);  // a folder where the file should be
    Analytics a(dir, "run-1", &clock, &log);
    a.attach(w);
    for (int i = 0; i < 3; ++i) {
        a.ReportEvent("level_finish", {{"result", std::string("lose")}});
        w.step(1.0 / 60);
    }
    EXPECT_EQ(a.droppedLines(), 3);
    int warnings = 0;
    // The comparison adds 0 or 1 per log line, so three failed frames must still leave a sum of 1.
    for (const auto& l : log.lines()) warnings += l.text.find("analytics") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // A failed write loses the line in the file, but the event stays in the in-memory list.
    EXPECT_EQ(a.events().size(), 3u);
}

// A page shows each line in the browser's console: a sink sees the very text of the file's lines, in order,
// as they are reported; with no file to write, or one that cannot be written, it still sees them all.
TEST_F(AnalyticsTest, LineSinksSeeTheFilesLinesAsTheyAreReported) {
    auto dir = freshDir("sink");
    std::filesystem::create_directories(dir / "unwritable" / Analytics::kFileName);
    for (const std::filesystem::path& where : {dir, std::filesystem::path(), dir / "unwritable"}) {
        Analytics a(where, "run-7", &clock, &log);
        a.attach(w);
        std::vector<std::string> seen;
        a.addLineSink([&](const std::string& line) { seen.push_back(line); });
        a.addLineSink(nullptr);  // no sink: nothing to call
        // The quote and the line break must be escaped to keep the event on one line; a raw break
        // would make getline below return two pieces.
        a.ReportEvent("level_start", {{"level_type", std::string("say \"hi\"\n\u00fc")}, {"level_loop", 2}});
        EXPECT_EQ(seen.size(), 1u) << "seen as reported, before the frame ends";
        a.ReportEvent("level_finish", {{"result", std::string("win")}});
        w.step(1.0 / 60);
        // The three passes share the fixture's world, so each writer is detached before the next
        // is attached.
        a.detach(w);
        ASSERT_EQ(seen.size(), 2u) << where;
        EXPECT_EQ(nlohmann::ordered_json::parse(seen[0])["run"], "run-7");
        if (where != dir) continue;
        std::ifstream in(where / Analytics::kFileName);
        std::vector<std::string> file;
        // getline drops the line end, so equality also means that sinks get the text without it.
        for (std::string l; std::getline(in, l);) file.push_back(l);
        EXPECT_EQ(file, seen);
    }
}

TEST_F(AnalyticsTest, ReaderSkipsLinesThatAreNotEvents) {
    auto dir = freshDir("reader");
    // The temporary stream closes at the end of this statement, so the reader finds all the text.
    // The five lines are an event, plain text, an object without a name, a blank line and an
    // event; only the second and third count as skipped.
    std::ofstream(dir / Analytics::kFileName) << "{\"name\":\"a\",\"params\":{}}\nnot json\n{\"x\":1}\n\n"
                                                 "{\"name\":\"b\",\"params\":{\"n\":2}}\n";
    int skipped = 0;
    auto events = ReadAnalyticsFile(dir / Analytics::kFileName, &skipped);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["params"]["n"], 2);
    EXPECT_EQ(skipped, 2);
}

TEST(Social, InitCompletesOnTheNextFrameAndCanBeMadeToFail) {
    for (bool fail : {false, true}) {
        World w;
        Social s;
        s.failInit = fail;
        s.attach(w);
        bool called = false;
        // The callback runs after a failed start too, so it signals completion, not success;
        // IsInitialized() tells the two apart.
        s.Init([&] { called = true; });
        EXPECT_FALSE(called);
        w.step(1.0 / 60);
        EXPECT_TRUE(called);
        EXPECT_EQ(s.IsInitialized(), !fail);
        s.ActivateApp();
        // An activation after a failed start isn't counted.
        EXPECT_EQ(s.activations(), fail ? 0 : 1);
    }
}

}  // namespace
