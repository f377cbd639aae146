// The game's saved-state store: <dataDir>/save.db, one SQLite table of key, type and value.
// A write outside a Transaction commits at once into the WAL (synchronous=NORMAL), so a killed process
// keeps every write that returned; inside one, the writes are held in memory and land together, in one
// SQLite transaction, at the outermost guard's end. A commit the file refuses (a full disk, an I/O error)
// keeps its writes held: reads see them, and the next commit carries them with its own, so nothing later
// lands without them. The held writes are one value per key, the latest: applied in one transaction,
// that is the same as applying them in order.
// Checkpoints run on the store's own thread, never inside a write. Where the file system refuses WAL (the
// browser build's SQLite has none), a rollback journal keeps the same rule and no checkpoint thread starts.
// A save file that is not ours, is damaged or holds anything beside our table is moved aside with one log
// line and the store starts clean. A value that does not fit its type reads as missing, with one log line.
// Debug settings: LANEHOLD_KILL_AT_WRITE=N ends the process by SIGKILL at the N-th write of the process
// (each set, delete and commit of a transaction with writes counts one), before that write lands;
// LANEHOLD_FAIL_AT_WRITE=N makes the commit that carries the N-th write fail as a full disk does. The crash
// harness kills, and fails, at every N of a play this way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/log/log.h"
#include "platform/store/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lh {

// Not thread-safe: one thread (the game's) uses a store; its checkpoint thread has a connection of its own.
// While open, the file is locked to this process: stores of the same process share it, another process
// opening it gets a memory-only store (and a log line) instead of a second writer.
class SqliteStore : public Store {
public:
    // Never fails. A file that is damaged or not a save of ours is moved aside and a clean save is
    // created; if the save cannot be used at all (unwritable folder, disk errors, held by another
    // process) this run keeps its state in memory only. A healthy file is never moved.
    explicit SqliteStore(const std::filesystem::path& dataDir, Log& log = defaultLog());
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Commits an open transaction and the held writes (one last try), stops the checkpoint thread and
    // closes the file (SQLite checkpoints and removes the WAL as the last connection goes). Later reads give
    // defaults and later writes are dropped.
    void close();
    // Lets the file go as a killed process does: held writes (an open transaction's, a refused commit's)
    // are dropped, nothing is checkpointed and the WAL stays for the next open to recover from. Later
    // reads give defaults, later writes drop.
    void abandon();
    bool isOpen() const { return db_ != nullptr; }
    // False when the state lives in memory because the file could not be used.
    bool persistent() const override { return persistent_; }
    // True when the save could only be read (a read-only file or file system): this run plays from its
    // values, held in memory, and the file is left as it was.
    bool readOnly() const { return readOnly_; }
    const std::filesystem::path& path() const { return path_; }
    // Writes that have landed in the file: each set or delete outside a Transaction, and each outermost
    // Transaction's end. A browser page copies the file to lasting storage when this number moves.
    uint64_t completedWrites() const { return completedWrites_; }
    std::optional<std::filesystem::path> movedAside() const override { return movedAside_; }
    WriteFailure writeFailure() const override { return writeFailure_; }
    // Writes waiting for a commit: those of an open transaction and those a refused commit left.
    size_t heldWrites() const { return held_.size(); }
    // For tests: the next `count` commits fail as on a full disk (their writes are held).
    void failNextCommits(int count) { failCommits_ = count; }

    bool hasKey(std::string_view key) override;
    std::optional<StoreValue> get(std::string_view key) override;
    void set(std::string_view key, StoreValue value) override;
    void deleteKey(std::string_view key) override;
    std::vector<StoreEntry> entries() override;

protected:
    void beginBatch() override;
    void commitBatch() override;
    void noteWrongType(std::string_view key, const char* wanted) override;

private:
    enum class OpenOutcome { Ok, Damaged, ReadOnly, Failed };

    OpenOutcome openFile(const std::string& target, std::string& reason);
    // Opens the file read-only and copies its entries into a memory save; false if it cannot be read.
    bool openReadOnlyCopy(const std::string& target);
    std::optional<StoreValue> readValue(sqlite3_stmt* stmt, std::string_view key, int typeCol, int valueCol);
    // One log line per key and store about a value read as missing.
    void reportBadValue(std::string_view key, const std::string& why);
    // Holds one write (nullopt: a delete) and, outside a transaction, commits it.
    void hold(std::string_view key, std::optional<StoreValue> value);
    // Puts every held write into the file in one go; on failure they stay held. A frame without writes
    // costs nothing.
    void commitHeld();
    // Counts one write of the process; the debug kill setting ends the process here, and the debug failure
    // setting makes the commit of this write fail.
    void writePoint();
    bool prepareStatements();
    void openInMemory();
    void closeConnection();
    bool moveAside(std::string& movedTo);
    void startCheckpointer();
    // `foldWal` false leaves the WAL as it is when the checkpoint connection closes.
    void stopCheckpointer(bool foldWal = true);
    void checkpointLoop();
    void noteWrite();
    // A commit the file refused. Each distinct failure is logged once; how often it repeated is logged once
    // more when the store closes.
    void reportFailure(int rc, const std::string& cause, std::string_view key);
    void reportRepeatedFailures();

    Log& log_;
    std::filesystem::path path_;
    std::optional<std::filesystem::path> movedAside_;
    bool persistent_ = false;
    bool readOnly_ = false;
    uint64_t completedWrites_ = 0;
    bool wal_ = false;  // the file is in WAL mode: only then is there a checkpoint connection and thread
    bool inBatch_ = false;
    // Writes not yet in the file, by key; nullopt is a delete.
    std::map<std::string, std::optional<StoreValue>, std::less<>> held_;
    WriteFailure writeFailure_ = WriteFailure::None;
    int failCommits_ = 0;
    std::set<std::string, std::less<>> reportedKeys_;
    // Failure text -> how many times it happened.
    std::map<std::string, int> failures_;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* getStmt_ = nullptr;
    sqlite3_stmt* setStmt_ = nullptr;
    sqlite3_stmt* deleteStmt_ = nullptr;
    sqlite3_stmt* listStmt_ = nullptr;
    sqlite3_stmt* beginStmt_ = nullptr;
    sqlite3_stmt* commitStmt_ = nullptr;

    // Checkpointing: its own connection, woken every kCheckpointAfterWrites writes or by a timer.
    sqlite3* checkpointDb_ = nullptr;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointStop_ = false;
    std::atomic<int> pendingWrites_{0};
};

}  // namespace lh
