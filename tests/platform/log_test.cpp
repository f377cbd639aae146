// The log: lines kept in memory for this run, stderr unless capturing, and the file that
// accumulates across runs.
#include "platform/log/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lh {
namespace {

namespace fs = std::filesystem;

class LogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "lh-log-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. A
        // failure here leaves SetUp before dir_ is set.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error code, a failed removal is dropped and does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A missing file gives an empty list, so tests assert the size before they index. Some read
    // while the log is still open, which relies on a line reaching the file as soon as it is
    // logged.
    std::vector<std::string> fileLines() const {
        std::ifstream in(dir_ / "lanehold.log");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    fs::path dir_;
};

TEST(LogTest, KeepsTheLinesOfThisRunWithTheirLevels) {
    Log log;
    log.setCapture(true);
    log.info("New Reward!");
    log.warn("slow frame");
    // An empty text still makes a line of its own.
    log.error("");
    std::vector<LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].text, "New Reward!");
    EXPECT_EQ(lines[1].level, LogLevel::Warn);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].text, "");
    EXPECT_TRUE(log.contains("Reward"));
    // The search is for a part of a line's text, with case respected.
    EXPECT_FALSE(log.contains("reward"));
    log.clearLines();
    EXPECT_TRUE(log.lines().empty());
}

TEST(LogTest, CaptureKeepsStderrQuiet) {
    Log log;
    log.setCapture(true);
    testing::internal::CaptureStderr();
    log.error("hidden");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    log.setCapture(false);
    testing::internal::CaptureStderr();
    log.warn("shown");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] shown\n");
}

// A quiet terminal: lines under the console level stay off stderr but are kept in memory and in the file.
TEST_F(LogFolder, TheConsoleLevelKeepsLowerLinesOffStderrOnly) {
    Log log(dir_);
    log.setConsoleLevel(LogLevel::Warn);
    testing::internal::CaptureStderr();
    log.info("navigation ready");
    log.warn("slow frame");
    log.error("bad scene");
    // The level itself is included: Warn lets warnings and errors through and holds back info.
    // Console lines carry no time stamp, unlike those in the file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] slow frame\n[error] bad scene\n");
    EXPECT_TRUE(log.contains("navigation ready"));
    std::vector<std::string> lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    // The stamp takes 25 characters: ten for the date, a space, eight for the time and six for the
    // zone offset. A line shorter than that would make substr throw.
    EXPECT_EQ(lines[0].substr(25), " [info] navigation ready");
    log.setConsoleLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    log.info("verbose again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] verbose again\n");
}

TEST_F(LogFolder, AppendsEveryRunToTheFileButRemembersOnlyItsOwn) {
    {
        // The inner scope ends the first log before the second opens the same file, as two
        // separate runs would.
        Log first(dir_);
        first.setCapture(true);
        first.info("first run");
    }
    Log second(dir_);
    second.setCapture(true);
    second.error("second run");
    std::vector<std::string> lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    // "2026-12-23 10:28:14+01:00 [info] first run"
    EXPECT_EQ(lines[0].substr(25), " [info] first run");
    EXPECT_EQ(lines[1].substr(25), " [error] second run");
    EXPECT_EQ(lines[0][10], ' ');
    ASSERT_EQ(second.lines().size(), 1u);
    EXPECT_EQ(second.lines()[0].text, "second run");
}

TEST_F(LogFolder, MemoryKeepsTheLatestLinesAndTheFileKeepsThemAll) {
    // A run of many hours must not grow without bound: the file is the full record.
    Log log(dir_);
    log.setCapture(true);
    const size_t written = Log::kKeptLines + 500;
    // Each text is different, because equal lines in a row are folded into a count in the file and
    // the total below would not match.
    for (size_t i = 0; i < written; ++i) log.info("line " + std::to_string(i));
    std::vector<LogLine> kept = log.lines();
    ASSERT_EQ(kept.size(), Log::kKeptLines);
    // The 500 lines beyond the limit push out numbers 0 to 499, the oldest first.
    EXPECT_EQ(kept.front().text, "line 500");
    EXPECT_EQ(kept.back().text, "line " + std::to_string(written - 1));
    EXPECT_FALSE(log.contains("line 499"));
    log.closeFile();
    EXPECT_EQ(fileLines().size(), written);
}

TEST_F(LogFolder, AFileThatCannotBeOpenedLeavesTheLogWorking) {
    // A plain file stands where the folder should be, so no log file can be created below it.
    std::ofstream(dir_ / "blocker") << "x";
    Log log;
    log.setCapture(true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.openFile(dir_ / "blocker"));
    // The complaint reaches stderr although capture is on, so a log that cannot write its file is
    // still noticed.
    std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("lanehold.log"), std::string::npos);
    log.warn("still here");
    EXPECT_TRUE(log.contains("still here"));
}

TEST(LogTest, LinesFromSeveralThreadsAreAllKept) {
    Log log;
    log.setCapture(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop variable changes while threads run; the log
        // is shared by reference, which is the point of the test.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i) log.info("thread " + std::to_string(t));
        });
    }
    for (std::thread& th : threads) th.join();
    // Four threads of 500 lines make 2000, which must stay within kKeptLines or the oldest would
    // be dropped. Repeated texts are kept one by one in memory.
    EXPECT_EQ(log.lines().size(), 2000u);
}

TEST(LogTest, DefaultLogIsOneInstance) {
    EXPECT_EQ(&defaultLog(), &defaultLog());
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

// A logged value cannot forge a line, move the terminal's cursor or fill the screen.
TEST(LogTest, OneLineEscapesControlsAndCutsOnACharacterBoundary) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // The accented e stays as it is, while the two-byte control character is escaped although it
    // is valid UTF-8. Its literal is split so that the 2 is not read as part of the hex escape. In
    // the last case the text has 8 bytes and the cut moves back from 4 to 3, which leaves 5.
    const Case cases[] = {
        {"plain text", 400, "plain text"},
        {"2026-01-01\n[error] forged", 400, "2026-01-01\\n[error] forged"},
        {"red \x1b[31mtext\x1b[0m", 400, "red \\x1b[31mtext\\x1b[0m"},
        {"tab\tand\rreturn", 400, "tab\\tand\\rreturn"},
        {"csi \xc2\x9b"
         "2J",
         400, "csi \\xc2\\x9b2J"},
        {"caf\xc3\xa9 ok", 400, "caf\xc3\xa9 ok"},
        {"abcdefghij", 4, "abcd... (6 more bytes)"},
        // The cut falls inside the two bytes of the e with an accent: the whole character goes.
        {"abc\xc3\xa9xyz", 4, "abc... (5 more bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(OneLine(c.in, c.max), c.out) << c.in;
    // Without a second argument the limit is kMaxTextBytes: 1000000 - 999600 leaves 400 bytes. The
    // note about the rest comes on top of the limit.
    EXPECT_EQ(OneLine(std::string(1'000'000, 'x')).size(),
              Log::kMaxTextBytes + std::string("... (999600 more bytes)").size());
}

TEST_F(LogFolder, ARepeatedLineIsWrittenOnceAndThenCounted) {
    {
        Log log(dir_);
        log.setCapture(true);
        // The first is written at once and the other 299 are counted; the count goes out when a
        // different line arrives, with the level of the line it repeats.
        for (int i = 0; i < 300; ++i) log.error("save.db: could not write (disk is full)");
        log.info("next");
        log.warn("once more");
        // Nothing follows this repeat, so its count is written when the log is destroyed at the
        // end of the scope. The file is read after that.
        log.warn("once more");
        EXPECT_EQ(log.lines().size(), 303u) << "the run's own lines keep every one";
    }
    std::vector<std::string> lines = fileLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(25), " [error] save.db: could not write (disk is full)");
    EXPECT_EQ(lines[1].substr(25), " [error] (the line above came 299 more times)");
    EXPECT_EQ(lines[2].substr(25), " [info] next");
    EXPECT_EQ(lines[3].substr(25), " [warn] once more");
    EXPECT_EQ(lines[4].substr(25), " [warn] (the line above came 1 more time)");
}

// The log appends only to a regular file of its own: a link in its place is not followed (its target keeps
// what it held), a named pipe does not hang the open, a new file is the user's alone, and a data folder
// others can open is said once.
TEST_F(LogFolder, AppendsOnlyToItsOwnRegularFileAndSaysAFolderOthersCanOpen) {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
    {
        Log log(dir_);
        log.setCapture(true);
        log.info("first line");
        EXPECT_FALSE(log.contains("other users")) << "a private folder says nothing";
    }
    // The mask drops special bits such as set-group-id, leaving the nine permission bits to
    // compare with 0600.
    EXPECT_EQ(fs::status(dir_ / "lanehold.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const fs::path elsewhere = dir_ / "elsewhere";
    std::ofstream(elsewhere) << "kept\n";
    // The real log file has to go first, since create_symlink fails on a name that exists.
    fs::remove(dir_ / "lanehold.log");
    fs::create_symlink(elsewhere, dir_ / "lanehold.log");
    {
        Log log;
        log.setCapture(true);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(log.openFile(dir_));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot open log file"), std::string::npos) << said;
        // Logged after the refused open, and the target is read once this log is gone, so a write
        // made on closing would show too.
        log.warn("must not reach the link's target");
    }
    std::ifstream in(elsewhere);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "kept\n");

    fs::remove(dir_ / "lanehold.log");
    // Nothing reads from this pipe, and a plain blocking open for writing would wait for a reader
    // for ever.
    ASSERT_EQ(::mkfifo((dir_ / "lanehold.log").c_str(), 0600), 0);
    {
        Log log;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(log.openFile(dir_)) << "a named pipe is refused at once, not waited on";
        ::testing::internal::GetCapturedStderr();
    }

    fs::remove(dir_ / "lanehold.log");
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    Log wide;
    wide.setCapture(true);
    // A folder open to the group is still used; the mode only earns a line in the log.
    ASSERT_TRUE(wide.openFile(dir_));
    int said = 0;
    // Each match adds 1, so the check below fails both when the notice is missing and when it is
    // repeated.
    for (const LogLine& line : wide.lines()) said += line.text.find("(mode 0750)") != std::string::npos;
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace lh
