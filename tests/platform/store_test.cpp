// The saved-state store: typed reads and their defaults, keys, transactions, durability across
// instances and killed processes, and recovery from save files that are damaged or not ours.
#include "platform/store/store.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "platform/log/log.h"
#include "platform/store/sqlite_store.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// Drives the store through three fixtures. StoreSemantics runs the same read, key and transaction
// checks on MemoryStore and SqliteStore; SaveFile works on save.db in a temporary folder, often
// opening it with a second SqliteStore to see what reached the disk; BadSaveFile first plants a
// broken save and then expects it moved aside. Where a test needs a killed process or mounts of
// its own it forks a child, and the parent judges by the exit status and the files left behind.
// Log lines are captured, so a test can also require silence or exactly one message.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "lh-store-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, so the string must be writable
        // and holds the real name only after the call. On failure the path stays empty.
        path_ = mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Binary mode and raw stream iterators take every byte as it is, zero bytes and line ends
// included. A file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs `body` in a child process that dies by SIGKILL: no destructors, no close. The body raises the
// signal itself while its store is still in scope.
void runAndKill(const std::function<void()>& body) {
    pid_t pid = fork();
    // A failed ASSERT returns from this helper only, which is why it has to return void; the
    // calling test carries on after it.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        // Reached when the body returns without raising the signal itself. By then its locals are
        // destroyed, so a store declared in it has already closed in the ordinary way.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    // Waits until the child is gone, so the caller can open the same files with no other process
    // holding them. A child that ended in another way, such as _exit(1), fails the next check.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not die by SIGKILL";
}

// --- behaviour shared by both stores ---------------------------------------------------------------

struct StoreMaker {
    // Becomes the last part of the test's name, so it must be unique in its list and free of
    // spaces and punctuation.
    const char* name;
    std::function<std::unique_ptr<Store>(const fs::path&, Log&)> make;
};

// A test written against this fixture runs once for each StoreMaker and sees only the Store
// interface, so the memory store and the file store are held to one contract.
class StoreSemantics : public ::testing::TestWithParam<StoreMaker> {
protected:
    void SetUp() override {
        // Capture is switched on before the store is made, so lines logged during the opening are
        // kept as well.
        log_.setCapture(true);
        store_ = GetParam().make(dir_.path(), log_);
    }
    // Declared first so that it is destroyed last: members go in reverse order, and a SqliteStore
    // has to close its file, and may still log, before the folder is removed.
    TempDir dir_;
    Log log_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreSemantics, MissingKeysReadAsDefaults) {
    Store& s = *store_;
    EXPECT_FALSE(s.hasKey("_money"));
    EXPECT_EQ(s.getInt("_money"), 0);
    EXPECT_EQ(s.getFloat("attackTImer"), 0.0f);
    EXPECT_EQ(s.getString("LastSession"), "");
    // getInt answers 0 for a missing key and for a stored 0 alike; hasKey and get are what tell
    // the two apart.
    EXPECT_FALSE(s.get("_money").has_value());
    EXPECT_TRUE(s.keys().empty());
    s.deleteKey("never-written");  // deleting nothing is harmless
    EXPECT_TRUE(s.entries().empty());
}

TEST_P(StoreSemantics, ValuesKeepTheirTypeAndExactValue) {
    Store& s = *store_;
    s.setInt("max", INT32_MAX);
    s.setInt("min", INT32_MIN);
    // 0.1f has no exact binary form, so a rounding on the way through the store would show in the
    // exact comparison below. The smallest denormal would come back as zero if it were flushed.
    s.setFloat("tenth", 0.1f);
    s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
    s.setFloat("negzero", -0.0f);
    s.setString("quote", "it's \"quoted\"; DROP TABLE entries;--");
    s.setString("utf8", "Zäh ✓ 日本");
    // The length is passed because a view made from the bare literal would stop at the zero byte
    // and hold "a" alone.
    s.setString("nul", std::string_view("a\0b", 3));
    s.setString("empty", "");

    EXPECT_EQ(s.getInt("max"), INT32_MAX);
    EXPECT_EQ(s.getInt("min"), INT32_MIN);
    EXPECT_EQ(s.getFloat("tenth"), 0.1f);
    EXPECT_EQ(s.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    // -0.0f compares equal to 0.0f, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(s.getFloat("negzero")));
    EXPECT_EQ(s.getString("quote"), "it's \"quoted\"; DROP TABLE entries;--");
    EXPECT_EQ(s.getString("utf8"), "Zäh ✓ 日本");
    EXPECT_EQ(s.getString("nul"), std::string("a\0b", 3));
    // A stored empty string reads the same as the default, so hasKey is what proves it was stored.
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getString("empty"), "");
}

// Nothing is converted between types: the int 7 does not read as 7.0f, nor the text "12" as 12.
// The caller gets the default of the type it asked for.
TEST_P(StoreSemantics, ReadingWithTheWrongTypeGivesTheDefault) {
    Store& s = *store_;
    s.setInt("i", 7);
    s.setFloat("f", 2.5f);
    s.setString("t", "12");
    EXPECT_EQ(s.getFloat("i"), 0.0f);
    EXPECT_EQ(s.getString("i"), "");
    EXPECT_EQ(s.getInt("f"), 0);
    EXPECT_EQ(s.getString("f"), "");
    EXPECT_EQ(s.getInt("t"), 0);
    EXPECT_EQ(s.getFloat("t"), 0.0f);
    // A write with another type replaces the old value and its type.
    s.setString("i", "seven");
    EXPECT_EQ(s.getInt("i"), 0);
    EXPECT_EQ(s.getString("i"), "seven");
}

TEST_P(StoreSemantics, KeysAreCaseSensitiveAndExact) {
    Store& s = *store_;
    s.setInt("attackTImer", 1);
    s.setInt("attackTimer", 2);
    s.setInt("Level1", 3);
    s.setInt("Level10", 4);
    // In an SQL LIKE, % and _ are wildcards, and the pattern "key_" would match this key.
    s.setInt("key%", 5);
    EXPECT_EQ(s.getInt("attackTImer"), 1);
    EXPECT_EQ(s.getInt("attackTimer"), 2);
    EXPECT_FALSE(s.hasKey("ATTACKTIMER"));
    EXPECT_FALSE(s.hasKey("attackTImer "));
    EXPECT_EQ(s.getInt("Level1"), 3);
    EXPECT_EQ(s.getInt("Level10"), 4);
    EXPECT_FALSE(s.hasKey("key_"));  // no pattern matching in lookups
    // A delete under a spelling that was never stored must leave both stored spellings alone; the
    // next one removes exactly one of them.
    s.deleteKey("attacktimer");
    EXPECT_TRUE(s.hasKey("attackTimer"));
    s.deleteKey("attackTimer");
    EXPECT_FALSE(s.hasKey("attackTimer"));
    EXPECT_TRUE(s.hasKey("attackTImer"));
}

TEST_P(StoreSemantics, EntriesListEveryValueWithItsTypeSortedByKey) {
    Store& s = *store_;
    s.setString("b", "x");
    s.setInt("a", 1);
    s.setFloat("C", 0.5f);
    s.setInt("a", 2);
    // Keys sort by byte value, so "C" (67) comes before "a" (97), whatever the order of writing.
    // The second write to "a" replaced the first, which leaves one entry holding 2.
    std::vector<StoreEntry> expected = {{"C", 0.5f}, {"a", int32_t{2}}, {"b", std::string("x")}};
    EXPECT_EQ(s.entries(), expected);
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"C", "a", "b"}));
    EXPECT_STREQ(storeTypeName(s.entries()[0].value), "float");
}

TEST_P(StoreSemantics, TransactionsNestAndSeeTheirOwnWrites) {
    Store& s = *store_;
    {
        Store::Transaction outer(s);
        s.setInt("_waveLevelContinue", 5);
        {
            // The end of this guard's scope only steps back one level. The transaction stays open
            // until the outer guard commits, which is what inTransaction shows right after the
            // block.
            Store::Transaction inner(s);
            s.setInt("tempLevel", 6);
        }
        EXPECT_TRUE(s.inTransaction());
        EXPECT_EQ(s.getInt("tempLevel"), 6);
        s.deleteKey("tempLevel");
        EXPECT_FALSE(s.hasKey("tempLevel"));
        outer.commit();
        EXPECT_FALSE(s.inTransaction());
        outer.commit();  // a second commit of the same guard does nothing
        EXPECT_FALSE(s.inTransaction());
    }
    EXPECT_EQ(s.getInt("_waveLevelContinue"), 5);
    EXPECT_FALSE(s.hasKey("tempLevel"));
}

// Runs each StoreSemantics test twice, once per store. The last lambda puts the store's name in
// the test name, where googletest would otherwise put 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreSemantics,
    ::testing::Values(StoreMaker{"Memory",
                                 [](const fs::path&, Log&) { return std::make_unique<MemoryStore>(); }},
                      StoreMaker{"Sqlite", [](const fs::path& dir,
                                              Log& log) { return std::make_unique<SqliteStore>(dir, log); }}),
    [](const ::testing::TestParamInfo<StoreMaker>& info) { return std::string(info.param.name); });

// --- the save file ---------------------------------------------------------------------------------

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override { log_.setCapture(true); }
    fs::path db() const { return dir_.path() / "save.db"; }
    // Any level other than Info counts, so a test that expects false here still lets plain Info
    // lines through.
    bool anyErrorLogged() const {
        for (const LogLine& line : log_.lines()) {
            if (line.level != LogLevel::Info) return true;
        }
        return false;
    }
    TempDir dir_;
    Log log_;
};

TEST_F(SaveFile, ValuesWrittenByOneStoreAreReadByTheNext) {
    {
        // The enclosing block ends in the destructor, which closes the store; the checks on
        // save.db and its WAL depend on that having happened.
        SqliteStore first(dir_.path(), log_);
        ASSERT_TRUE(first.persistent());
        first.setInt("_money", 1250);
        first.setFloat("timer3", 42.75f);
        first.setString("LastSession", "2026-12-23 10:28:14+01:00");
        first.setInt("deleted", 1);
        first.deleteKey("deleted");
    }
    EXPECT_TRUE(fs::exists(db()));
    EXPECT_FALSE(fs::exists(dir_.path() / "save.db-wal"))
        << "closing the last connection checkpoints the WAL";
    SqliteStore second(dir_.path(), log_);
    EXPECT_EQ(second.getInt("_money"), 1250);
    EXPECT_EQ(second.getFloat("timer3"), 42.75f);
    EXPECT_EQ(second.getString("LastSession"), "2026-12-23 10:28:14+01:00");
    EXPECT_FALSE(second.hasKey("deleted"));
    EXPECT_FALSE(second.movedAside().has_value());
    EXPECT_FALSE(anyErrorLogged()) << "a healthy save must open quietly";
}

// A browser page copies the save to lasting storage when completedWrites moves: it must move with every
// write that landed, and not for a write still held inside a transaction.
TEST_F(SaveFile, CompletedWritesCountWhatLandedInTheFile) {
    SqliteStore store(dir_.path(), log_);
    ASSERT_TRUE(store.persistent());
    // Only differences from this point are compared, so writes made while the store opened do not
    // matter.
    const uint64_t start = store.completedWrites();
    store.setInt("Money", 10);
    store.deleteKey("Money");
    // One for the set and one for the delete: outside a transaction each is a commit of its own.
    EXPECT_EQ(store.completedWrites(), start + 2);
    {
        Store::Transaction outer(store);
        store.setInt("Money", 20);
        {
            Store::Transaction inner(store);
            store.setInt("Research_Armor", 1);
        }
        EXPECT_EQ(store.completedWrites(), start + 2) << "nothing of an open transaction has landed";
    }
    EXPECT_EQ(store.completedWrites(), start + 3) << "the outermost transaction lands as one write";
    { Store::Transaction empty(store); }
    EXPECT_EQ(store.completedWrites(), start + 3) << "a transaction without writes writes nothing";
}

TEST_F(SaveFile, WritesSurviveAKilledProcess) {
    fs::path dir = dir_.path();
    runAndKill([dir] {
        Log quiet;
        quiet.setCapture(true);
        SqliteStore store(dir, quiet);
        // These 300 keys plus PlayDate minus the deleted currentLevel7 make the 300 keys counted
        // after the reopening.
        for (int i = 0; i < 300; ++i) store.setInt("currentLevel" + std::to_string(i), i);
        store.setString("PlayDate", "2026-01-01 00:00:00+00:00");
        store.deleteKey("currentLevel7");
        raise(SIGKILL);  // while the store is still open
    });
    EXPECT_TRUE(fs::exists(dir / "save.db-wal")) << "the killed writer should have left its WAL behind";
    // The child never closed its store, so writes may be in the WAL alone. This open has to
    // recover them, and recovery is ordinary work that must not log an error.
    SqliteStore next(dir, log_);
    EXPECT_EQ(next.getInt("currentLevel0"), 0);
    EXPECT_EQ(next.getInt("currentLevel299"), 299);
    EXPECT_FALSE(next.hasKey("currentLevel7"));
    EXPECT_EQ(next.getString("PlayDate"), "2026-01-01 00:00:00+00:00");
    EXPECT_EQ(next.keys().size(), 300u);
    EXPECT_FALSE(anyErrorLogged());
}

TEST_F(SaveFile, AProcessKilledInsideATransactionLeavesNoneOfItsWrites) {
    fs::path dir = dir_.path();
    runAndKill([dir] {
        Log quiet;
        quiet.setCapture(true);
        SqliteStore store(dir, quiet);
        store.setInt("_money", 100);
        {
            Store::Transaction done(store);
            store.setInt("_gems", 5);
            store.setInt("_money", 1100);
        }
        // SIGKILL leaves this guard's destructor unrun, so nothing commits it. _money goes back to
        // the 1100 of the finished transaction, not to the 100 before it, and _gems is there again
        // although the delete had been issued.
        Store::Transaction pending(store);
        store.setInt("_waveLevelContinue", 5);
        store.setInt("tempLevel", 6);
        store.setInt("_money", 9999);
        store.deleteKey("_gems");
        raise(SIGKILL);
    });
    SqliteStore next(dir, log_);
    EXPECT_EQ(next.getInt("_money"), 1100);
    EXPECT_EQ(next.getInt("_gems"), 5);
    EXPECT_FALSE(next.hasKey("_waveLevelContinue"));
    EXPECT_FALSE(next.hasKey("tempLevel"));
}

TEST_F(SaveFile, ASaveHeldByAnotherProcessIsLeftAloneAndThisRunUsesMemory) {
    int ready[2];
    // The pipe sets the order of the two processes: the child sends its byte only after it has
    // opened the save and stored a value, so the parent cannot get to the file first.
    ASSERT_EQ(pipe(ready), 0);
    fs::path dir = dir_.path();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Log quiet;
        quiet.setCapture(true);
        SqliteStore holder(dir, quiet);
        holder.setInt("_money", 500);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        pause();  // holds the save until killed
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    {
        SqliteStore second(dir, log_);
        EXPECT_FALSE(second.persistent());
        EXPECT_FALSE(second.movedAside().has_value()) << "a busy save is healthy and must not be moved";
        EXPECT_TRUE(log_.contains("in memory only"));
        second.setInt("_money", 1);
        EXPECT_EQ(second.getInt("_money"), 1);
    }
    // The child's hold on the save ends with its process, so it is killed and waited for before
    // the next open.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    SqliteStore after(dir, log_);
    EXPECT_TRUE(after.persistent());
    // 500 comes from the killed holder. The 1 written by the second store stayed in that store's
    // memory and must not turn up here.
    EXPECT_EQ(after.getInt("_money"), 500);
}

TEST_F(SaveFile, CheckpointsReachTheFileWhileTheStoreIsOpen) {
    SqliteStore store(dir_.path(), log_);
    auto initial = fs::file_size(db());
    std::string filler(200, 'x');
    // 600 values of 200 bytes are 120,000 bytes of text alone, enough to push the file past
    // initial + 100,000 once they are copied out of the WAL.
    for (int i = 0; i < 600; ++i) store.setString("k" + std::to_string(i), filler);
    // The checkpoint thread copies the WAL into the file by itself; give it a few of its periods.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls instead of sleeping a fixed time, so the test goes on as soon as the file has grown.
    // The loop may also end at the deadline, which is why the size is checked again after it.
    while (fs::file_size(db()) <= initial + 100'000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(fs::file_size(db()), initial + 100'000);
    // An explicit close, unlike the destructor, leaves an object that can still be called, and the
    // next lines check what it then answers.
    store.close();
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.getString("k1"), "");  // closed: defaults
    store.setInt("late", 1);               // and writes are dropped without harm
    SqliteStore reopened(dir_.path(), log_);
    EXPECT_EQ(reopened.getString("k599"), filler);
    EXPECT_FALSE(reopened.hasKey("late"));
}

// Each case leaves a bad save.db behind; the store must move it aside, say so once, and start clean.
struct BadSave {
    const char* name;
    // Runs before any store of the test itself opens the folder, and leaves something named
    // save.db in it.
    std::function<void(const fs::path& dir)> make;
};

// Writes through the SQLite library, so the file is well formed and only its content can be wrong
// for the store. An existing file is opened and added to, which a later test uses to put rows into
// a save that a store has just closed.
void makeSqliteFile(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

const BadSave kBadSaves[] = {
    {"RandomBytes",
     [](const fs::path& dir) {
         // The fixed seed gives the same 10,000 bytes on every run, so a failure can be repeated.
         std::mt19937 gen(7);
         std::string bytes(10000, '\0');
         for (char& c : bytes) c = static_cast<char>(gen());
         writeBytes(dir / "save.db", bytes);
         // With a WAL present the test also requires it to move along with the broken file.
         writeBytes(dir / "save.db-wal", "stale wal of the broken file");
     }},
    {"TextFile", [](const fs::path& dir) { writeBytes(dir / "save.db", "_money=100\n_gems=5\n"); }},
    {"TruncatedSave",
     [](const fs::path& dir) {
         {
             Log quiet;
             quiet.setCapture(true);
             SqliteStore store(dir, quiet);
             // One transaction turns the 400 writes into one commit. The store closes at the end
             // of the block, so the data is in save.db itself before that is cut.
             Store::Transaction batch(store);
             for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(300, 'v'));
         }
         // 13,288 bytes are left of more than 120,000. With pages of 4096 bytes the cut falls
         // inside the fourth page, while the header at the start stays whole.
         fs::resize_file(dir / "save.db", 3 * 4096 + 1000);
     }},
    {"TruncatedHeader",
     [](const fs::path& dir) {
         {
             Log quiet;
             quiet.setCapture(true);
             SqliteStore store(dir, quiet);
             store.setInt("_money", 1);
         }
         // An SQLite header takes 100 bytes; 60 keep the signature at the front but not the rest.
         fs::resize_file(dir / "save.db", 60);
     }},
    {"ForeignDatabase",
     [](const fs::path& dir) {
         makeSqliteFile(
             dir / "save.db",
             "CREATE TABLE contacts(name TEXT, phone TEXT); INSERT INTO contacts VALUES('a','1');");
     }},
    {"ForeignDatabaseWithItsWal",
     [](const fs::path& dir) {
         fs::path file = dir / "save.db";
         // SQLite folds the WAL in when the last connection closes. Killing the child before that
         // leaves the WAL on disk, and the note may then be in no other place.
         runAndKill([file] {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(
                 db, "PRAGMA journal_mode=WAL; CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('kept');",
                 nullptr, nullptr, nullptr);
             raise(SIGKILL);
         });
     }},
    {"OurTableBesideForeignOnes",
     [](const fs::path& dir) {
         // Having the entries table is not enough for the file to be taken as a save; the second
         // table makes it someone else's.
         makeSqliteFile(
             dir / "save.db",
             "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
             "CREATE TABLE contacts(name TEXT)");
     }},
    {"WrongColumns",
     [](const fs::path& dir) {
         // The table has the right name but lacks the type and value columns.
         makeSqliteFile(dir / "save.db", "CREATE TABLE entries(key TEXT, data BLOB)");
     }},
    {"AnotherApplicationsId",
     [](const fs::path& dir) {
         // The application id is a header field by which programs mark their own database files.
         // Here both the mark and the table are foreign.
         makeSqliteFile(dir / "save.db", "PRAGMA application_id = 1234; CREATE TABLE t(x)");
     }},
    {"DirectoryInTheWay", [](const fs::path& dir) { fs::create_directory(dir / "save.db"); }},
    {"UnsupportedFileFormat",
     [](const fs::path& dir) {
         makeSqliteFile(
             dir / "save.db",
             "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
             "INSERT INTO entries VALUES('_money', 'int', 100)");
         // The schema format number (offset 44) of a format this SQLite does not know.
         std::string bytes = readBytes(dir / "save.db");
         // The field is a big-endian number in bytes 44 to 47, so byte 47 is its lowest. SQLite
         // defines formats 1 to 4, which makes 9 unknown.
         bytes[47] = 9;
         writeBytes(dir / "save.db", bytes);
     }},
    {"ViewInPlaceOfTheTable",
     [](const fs::path& dir) {
         // A SELECT on this view gives a believable row with the right columns, so reading alone
         // would not tell it from the table.
         makeSqliteFile(dir / "save.db",
                        "CREATE VIEW entries AS SELECT '_money' AS key, 'int' AS type, 5 AS value");
     }},
    // A trigger stored in the file would run on the game's own writes.
    {"TriggerOnOurTable",
     [](const fs::path& dir) {
         makeSqliteFile(
             dir / "save.db",
             "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
             "CREATE TRIGGER keep AFTER INSERT ON entries BEGIN DELETE FROM entries; END");
     }},
    {"IndexOfAnotherProgram",
     [](const fs::path& dir) {
         // The index would not change what is read, yet the file is still refused because its
         // schema holds more than the one table.
         makeSqliteFile(
             dir / "save.db",
             "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
             "CREATE INDEX byvalue ON entries(value)");
     }},
    {"DanglingLink",
     [](const fs::path& dir) { fs::create_symlink(dir / "gone" / "save.db", dir / "save.db"); }},
};

// Only the parameter interface is added, because SaveFile already derives from testing::Test;
// TestWithParam would bring in a second copy of that base.
class BadSaveFile : public SaveFile, public ::testing::WithParamInterface<BadSave> {};

TEST_P(BadSaveFile, IsMovedAsideLoggedAndReplacedByAWorkingCleanSave) {
    GetParam().make(dir_.path());
    // Taken before the store opens, since opening moves the file. A folder and a dangling link are
    // not regular files, so for them the move is checked but no bytes are compared.
    const bool wasFile = fs::is_regular_file(db());
    const std::string original = wasFile ? readBytes(db()) : std::string();
    const bool hadWal = fs::exists(dir_.path() / "save.db-wal");
    {
        SqliteStore store(dir_.path(), log_);
        EXPECT_TRUE(store.persistent());
        ASSERT_TRUE(store.movedAside().has_value());
        const fs::path moved = *store.movedAside();
        // symlink_status looks at the link itself. A plain exists would follow the dangling link
        // and report that nothing is there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(moved)));
        EXPECT_NE(moved.filename().string().find("save.db.corrupt-"), std::string::npos);
        if (wasFile) {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
            EXPECT_TRUE(readBytes(moved) == original) << "the old file is kept as it was";
        }
        if (hadWal) {
            EXPECT_TRUE(fs::exists(moved.string() + "-wal")) << "its WAL goes with it";
            // A WAL of zero length passes; only one with content fails.
            EXPECT_FALSE(fs::exists(dir_.path() / "save.db-wal") &&
                         fs::file_size(dir_.path() / "save.db-wal") > 0)
                << "the new save must not inherit the old WAL";
        }

        std::vector<LogLine> lines = log_.lines();
        // One line in all: moving the WAL or making the new save adds none, not even at Info
        // level.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(moved.filename().string()), std::string::npos) << lines[0].text;
        EXPECT_LT(lines[0].text.size(), 400u) << "a readable report: " << lines[0].text;

        EXPECT_TRUE(store.keys().empty());
        EXPECT_EQ(store.getInt("_money"), 0);
        store.setInt("_money", 77);
    }
    // The replacement must open as a healthy save. The log is the same one, so a count still at 1
    // shows that the reopening reported nothing.
    SqliteStore reopened(dir_.path(), log_);
    EXPECT_EQ(reopened.getInt("_money"), 77);
    EXPECT_FALSE(reopened.movedAside().has_value());
    EXPECT_EQ(log_.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Saves, BadSaveFile, ::testing::ValuesIn(kBadSaves),
                         [](const ::testing::TestParamInfo<BadSave>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SaveFile, TwoDamagedStartsInOneSecondKeepBothOldFiles) {
    writeBytes(db(), "first broken file, not a database at all........................................");
    { SqliteStore store(dir_.path(), log_); }
    // The second open follows at once, so a name built from the time in whole seconds would
    // repeat. A move that replaced the first kept file would leave 1 where 2 are expected.
    writeBytes(db(), "second broken file, not a database either.......................................");
    SqliteStore store(dir_.path(), log_);
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        // rfind from position 0 can match only at the very start, so this tests for a prefix.
        if (entry.path().filename().string().rfind("save.db.corrupt-", 0) == 0) ++kept;
    }
    EXPECT_EQ(kept, 2);
}

TEST_F(SaveFile, AnUnusableFolderFallsBackToMemoryForThisRun) {
    writeBytes(dir_.path() / "plainfile", "x");
    // A plain file stands where a parent folder is needed, so "sub" cannot be created. This fails
    // for root too, whom file permissions would not stop.
    SqliteStore store(dir_.path() / "plainfile" / "sub", log_);
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(log_.contains("in memory only"));
    store.setInt("_gems", 3);
    EXPECT_EQ(store.getInt("_gems"), 3);
    // Transactions have to work on the memory fallback too, so callers need no separate path for
    // it.
    Store::Transaction batch(store);
    store.setInt("_gems", 4);
    batch.commit();
    EXPECT_EQ(store.getInt("_gems"), 4);
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

// Rows a hand-edited or foreign-written save may hold. Each bad one reads as missing, for presence tests
// too, and is logged once, by its key; the good ones next to them read exactly.
TEST_F(SaveFile, ValuesThatDoNotFitTheirTypeReadAsMissingAndAreLoggedOnceByKey) {
    { SqliteStore create(dir_.path(), log_); }
    // Rows go in by SQL, past the typed setters, which could not write these. 4294967396 is 2^32 +
    // 100 and would read as a believable 100 if cut to 32 bits. 2147483648 and -2147483649 are one
    // step outside the int range, while 'top' and 'bottom' sit on its ends.
    makeSqliteFile(db(),
                   "INSERT INTO entries VALUES"
                   "('twoTo31', 'int', 2147483648), ('wrapsTo100', 'int', 4294967396),"
                   "('belowMin', 'int', -2147483649), ('intAsText', 'int', 'abc'), ('intAsReal', 'int', 2.5),"
                   "('floatAsText', 'float', 'x'), ('textAsBlob', 'text', x'00ff'), ('oddType', 'bool', 1),"
                   "('top', 'int', 2147483647), ('bottom', 'int', -2147483648), ('wide', 'float', 1e300)");
    SqliteStore store(dir_.path(), log_);
    // Bad rows do not condemn the file: moving it aside would lose the good values next to them.
    ASSERT_FALSE(store.movedAside().has_value());
    const char* bad[] = {"twoTo31",   "wrapsTo100",  "belowMin",   "intAsText",
                         "intAsReal", "floatAsText", "textAsBlob", "oddType"};
    for (const char* key : bad) {
        EXPECT_FALSE(store.get(key).has_value()) << key;
        EXPECT_FALSE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getInt(key), 0) << key;
    }
    EXPECT_EQ(store.getInt("top"), INT32_MAX);
    EXPECT_EQ(store.getInt("bottom"), INT32_MIN);
    // 1e300 fits a double but not a float, so it reads as infinity and counts as present, unlike
    // an int out of range.
    EXPECT_TRUE(std::isinf(store.getFloat("wide")));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"bottom", "top", "wide"}));

    std::vector<LogLine> lines = log_.lines();
    // Each bad key was read three times above, yet there is one line per key, 8 in all. With each
    // key named once below, no line is left over for anything else.
    ASSERT_EQ(lines.size(), std::size(bad));
    for (const char* key : bad) {
        int naming = 0;
        for (const LogLine& line : lines)
            naming += line.text.find("\"" + std::string(key) + "\"") != std::string::npos;
        EXPECT_EQ(naming, 1) << key;
    }
    EXPECT_TRUE(log_.contains("\"twoTo31\" reads as missing: the int 2147483648 is beyond 32 bits"));
    // A value written back over a bad one is a good one again.
    store.setInt("twoTo31", 7);
    EXPECT_EQ(store.getInt("twoTo31"), 7);
}

TEST_F(SaveFile, AValueReadAsAnotherTypeGivesTheDefaultWithOneLogLine) {
    SqliteStore store(dir_.path(), log_);
    store.setString("_money", "lots");
    EXPECT_EQ(store.getInt("_money"), 0);
    EXPECT_EQ(store.getFloat("_money"), 0.0f);
    EXPECT_EQ(store.getString("_money"), "lots");
    // The float read is a second mismatch on the same key but adds no line, so the one line is
    // about the int read that came first.
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].text.find("\"_money\" holds no int"), std::string::npos)
        << log_.lines()[0].text;
}

// A save on a read-only file system (an SD card mounted read-only, a full phone that remounted): the run
// plays from the saved values, keeps its changes in memory, says so once and leaves the file as it was.
// Needs a private mount namespace to make the folder read-only as root; skipped where there is none.
TEST_F(SaveFile, AReadOnlySavePlaysFromItsValuesAndSaysSoOnce) {
    {
        SqliteStore store(dir_.path(), log_);
        store.setInt("_money", 1234);
        store.setString("LastSession", "2026-12-24 10:00:00+00:00");
    }
    // Read after the store has closed, so it is the settled file that the last check compares
    // with.
    const std::string before = readBytes(db());
    const fs::path dir = dir_.path();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The order matters. unshare gives the child its own mount table, MS_PRIVATE keeps its
        // mounts from spreading back to the parent's, the bind turns the folder into a mount
        // point, and only a mount point can then be remounted read-only. All of it goes away with
        // the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(77);
        Log log;
        log.setCapture(true);
        SqliteStore store(dir, log);
        // An EXPECT that failed in the child would be lost with its process, so each check sets
        // one bit of the exit status. A status of 10, which is 2 + 8, means that the saved _money
        // was not read and the changed one was not kept.
        int failed = 0;
        failed |= (!store.readOnly()) << 0;
        failed |= (store.getInt("_money") != 1234) << 1;
        failed |= (store.getString("LastSession") != "2026-12-24 10:00:00+00:00") << 2;
        store.setInt("_money", 99);
        failed |= (store.getInt("_money") != 99) << 3;
        failed |= (log.lines().size() != 1 || !log.contains("can only be read")) << 4;
        failed |= store.movedAside().has_value() << 5;
        // _exit ends the child at once: no destructors run, and it does not return into the test
        // runner as a second copy of it.
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The six check bits add up to 63 at most, so 77 cannot be mistaken for a set of failed
    // checks.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits: " << WEXITSTATUS(status);
    EXPECT_TRUE(readBytes(db()) == before) << "the file is left as it was";
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

// A commit the file refuses keeps its writes: reads see them, the next commit (a lone write, a later
// transaction, the close) lands them with its own, and until then nothing later reaches the file. A second
// store on the same file shows what has landed.
TEST_F(SaveFile, ARefusedCommitHoldsItsWritesUntilTheNextCommitLandsThemAll) {
    SqliteStore store(dir_.path(), log_);
    // Both stores live in this process. A save held by another process would have sent the second
    // one to memory, and it would then show nothing of the file.
    SqliteStore file(dir_.path(), log_);
    store.setInt("_money", 3000);
    store.setInt("HealthLevel0", 3);
    store.setInt("_gems", 7);

    // Set before the guard is made: the commit that gets refused is the one at the end of the
    // block, not the single writes inside it.
    store.failNextCommits(1);
    {
        Store::Transaction purchase(store);
        store.setInt("_money", 2500);
        store.setInt("HealthLevel0", 4);
        store.deleteKey("_gems");
    }
    EXPECT_EQ(store.writeFailure(), Store::WriteFailure::DiskFull);
    // Two sets and one delete. A held delete counts like a write, and it hides the _gems row that
    // the file still has.
    EXPECT_EQ(store.heldWrites(), 3u);
    EXPECT_EQ(store.getInt("HealthLevel0"), 4) << "the game reads what it wrote";
    EXPECT_FALSE(store.hasKey("_gems"));
    EXPECT_EQ(store.entries(), (std::vector<StoreEntry>{{"HealthLevel0", 4}, {"_money", 2500}}))
        << "dumps see held writes too";
    EXPECT_EQ(file.getInt("HealthLevel0"), 3);
    EXPECT_EQ(file.getInt("_money"), 3000);

    // Refused again with a later write on top: still nothing of either in the file.
    store.failNextCommits(1);
    // A write outside a transaction is a commit of its own, so this one uses up the refusal and
    // joins the three already held.
    store.setInt("_money", 2000);
    EXPECT_EQ(file.getInt("_money"), 3000);
    EXPECT_EQ(store.getInt("_money"), 2000);

    const uint64_t landed = store.completedWrites();
    store.setString("PlayDate", "2026-01-01 00:00:00+00:00");
    EXPECT_EQ(store.writeFailure(), Store::WriteFailure::None);
    EXPECT_EQ(store.heldWrites(), 0u);
    EXPECT_EQ(store.completedWrites(), landed + 1) << "the held writes land with it, as one commit";
    // 2000 and not 2500: of two held writes to one key, the later one is what lands.
    EXPECT_EQ(file.getInt("_money"), 2000);
    EXPECT_EQ(file.getInt("HealthLevel0"), 4);
    EXPECT_FALSE(file.hasKey("_gems"));
    EXPECT_EQ(file.getString("PlayDate"), "2026-01-01 00:00:00+00:00");

    // The close is the last commit: a write refused just before it lands there.
    store.failNextCommits(1);
    // This write uses up the one refusal, so the commit made by the close goes through.
    store.setInt("_money", 1500);
    store.close();
    EXPECT_EQ(file.getInt("_money"), 1500);
}

// The same on a real full disk: a tiny file system filled by a ballast file refuses the commit; the log
// says so once (and at the close how often), and once the ballast is gone the next write lands every held
// one. Needs a private mount namespace for the file system; skipped where there is none.
TEST_F(SaveFile, AFullDiskHoldsTheWritesAndTheyLandOnceThereIsRoom) {
    const fs::path dir = dir_.path() / "small";
    fs::create_directory(dir);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The small file system is mounted in the child's own mount table, as in the read-only
        // test, so the parent sees just an empty folder and needs no unmount.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
            _exit(77);
        Log log;
        log.setCapture(true);
        int bits = 0;
        {
            SqliteStore store(dir, log);
            // The four check bits add up to 15 at most, so 100 stands apart from them, as 77 does.
            if (!store.persistent()) _exit(100);
            store.setInt("_money", 3000);
            {
                std::ofstream ballast(dir / "ballast", std::ios::binary);
                const std::string block(4096, 'x');
                // The write is itself the condition, so the empty loop runs until the stream fails
                // for want of room. The block then closes the file before the purchases start.
                while (ballast.write(block.data(), block.size())) {
                }
            }
            // Three transactions make three refused commits, the number the closing log line has
            // to give. The 3000 bytes of filler make each one need room that is not there.
            for (int i = 0; i < 3; ++i) {
                Store::Transaction purchase(store);
                store.setInt("_money", 2500 - i);
                store.setString("filler" + std::to_string(i), std::string(3000, 'y'));
            }
            if (store.writeFailure() != Store::WriteFailure::DiskFull) bits |= 1;
            fs::remove(dir / "ballast");
            store.setInt("HealthLevel0", 4);
            if (store.writeFailure() != Store::WriteFailure::None || store.heldWrites() != 0) bits |= 2;
        }
        SqliteStore reopened(dir, log);
        // The last of the three purchases wrote 2500 - 2 = 2498. filler0 comes from the first,
        // which shows that the oldest held writes landed as well.
        if (reopened.getInt("_money") != 2498 || reopened.getString("filler0").size() != 3000 ||
            reopened.getInt("HealthLevel0") != 4)
            bits |= 4;
        // Three refusals may give two error lines only: one at the first and one with the count at
        // the close. The reopened store shares this log, so an error from its opening would break
        // the count too.
        int errors = 0;
        bool first = false, count = false;
        for (const LogLine& line : log.lines()) {
            if (line.level != LogLevel::Error) continue;
            ++errors;
            first |= line.text.find("could not write") != std::string::npos &&
                     line.text.find("held for the next commit") != std::string::npos;
            count |= line.text.find("3 times in all") != std::string::npos;
        }
        if (errors != 2 || !first || !count) bits |= 8;
        _exit(bits);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: no save; bits 1: the failure not seen, 2: not cleared, "
                                         "4: the held writes lost, 8: the log lines";
}

}  // namespace
}  // namespace lh
