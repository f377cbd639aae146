#include "platform/store/sqlite_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace lh {

namespace {

constexpr const char* kFileName = "save.db";
constexpr const char* kTable = "entries";
// Marks a file as a Lanehold save ('LHSV'); a file carrying another application's id is not ours.
constexpr int kApplicationId = 0x4c485356;
constexpr int kCheckpointAfterWrites = 256;
constexpr auto kCheckpointInterval = std::chrono::milliseconds(500);
// The game is the only process that touches its save: this VFS takes one exclusive file lock per
// process and keeps the WAL index in process memory, so a write makes no lock system calls at all
// (about half the cost of a write). Our checkpoint connection shares the process lock. Another process
// opening the file meanwhile gets "busy".
constexpr const char* kVfs = "unix-excl";
// Small pages: a write of one small value rewrites one page in the WAL, and 1 KiB copies faster than 4.
constexpr int kPageSize = 1024;
// Opening may wait for another process that briefly holds the file; a write never waits this long.
constexpr int kOpenBusyMs = 1000;
constexpr int kWriteBusyMs = 50;
// A problem text from the file (an integrity report, a key) is cut to this many bytes in the log.
constexpr size_t kReasonBytes = 200;

// WITHOUT ROWID: the key is the b-tree key, one lookup per read; BINARY collation keeps keys case-sensitive.
constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Codes that blame the file's content. SQLITE_ERROR is one too: our statements are fixed, so a schema
// SQLite cannot parse or a file format it does not support is what makes them fail.
bool isDamageCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN:
        case SQLITE_ERROR:
            return true;
        default:
            return false;
    }
}

bool isReadOnlyCode(int rc) {
    return (rc & 0xff) == SQLITE_READONLY;
}

// Falls back to the default VFS where SQLite was built without the exclusive one.
const char* vfsName() {
    return sqlite3_vfs_find(kVfs) ? kVfs : nullptr;
}

int execSql(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A file's schema never runs as ours: no functions with side effects from views or triggers, and no
// writes to the schema tables by hand.
void distrustSchema(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    int bytes = sqlite3_column_bytes(stmt, col);
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

// A text from the file, on one line and of a readable length (the log escapes what is left).
std::string shortText(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (text.size() > kReasonBytes) {
        size_t cut = kReasonBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

// Runs a one-row text pragma; empty on failure, with the code in rc.
std::string pragmaText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            out = columnText(stmt, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

// Files that do not even start like a SQLite database are refused before SQLite touches their WAL.
bool hasSqliteHeader(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return true;  // missing (a fresh start) or unreadable: SQLite reports the real reason
    char head[16] = {};
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return got == 0 || std::memcmp(head, kMagic, got) == 0;
}

void setCheckpointOnClose(sqlite3* db, bool on) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
}

std::string timestampForName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

void bindKey(sqlite3_stmt* stmt, int index, std::string_view key) {
    // The key outlives the step; statements are reset before the caller's view can go away.
    sqlite3_bind_text(stmt, index, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Binds the type name (?2) and the value (?3) of the write statement; the value outlives the step.
void bindValue(sqlite3_stmt* stmt, const StoreValue& value) {
    sqlite3_bind_text(stmt, 2, storeTypeName(value), -1, SQLITE_STATIC);
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(stmt, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
}

// A debug write position from the environment; 0 when the setting is off or not a positive number.
long writePosition(const char* name) {
    const char* env = std::getenv(name);
    if (!env || !*env) return 0L;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(env, &end, 10);
    return (*end == '\0' && v > 0 && errno == 0) ? v : 0L;
}

long killAtWrite() {
    static const long n = writePosition("LANEHOLD_KILL_AT_WRITE");
    return n;
}

long failAtWrite() {
    static const long n = writePosition("LANEHOLD_FAIL_AT_WRITE");
    return n;
}

// Runs a prepared statement to its end and makes it ready for the next use.
int stepOnce(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& dataDir, Log& log)
    : log_(log), path_(dataDir / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string reason;
    OpenOutcome outcome = openFile(path_.string(), reason);
    if (outcome == OpenOutcome::Damaged) {
        std::string movedTo;
        if (moveAside(movedTo)) {
            log_.error(std::string(kFileName) + " is not a usable save (" + reason + "); moved it to " +
                       movedTo + " and started a clean save");
            outcome = openFile(path_.string(), reason);
        } else {
            reason += "; it could not be moved aside either";
            outcome = OpenOutcome::Failed;
        }
    }
    if (outcome == OpenOutcome::ReadOnly && openReadOnlyCopy(path_.string())) {
        log_.warn(std::string(kFileName) + " can only be read (" + reason +
                  "); this run plays from its values and keeps its changes in memory only");
        return;
    }
    if (outcome != OpenOutcome::Ok) {
        log_.error(std::string(kFileName) + " could not be used (" + reason +
                   "); this run keeps its saved state in memory only");
        openInMemory();
        return;
    }
    persistent_ = true;
    startCheckpointer();
}

SqliteStore::~SqliteStore() {
    close();
}

SqliteStore::OpenOutcome SqliteStore::openFile(const std::string& target, std::string& reason) {
    std::error_code ec;
    auto linkStatus = std::filesystem::symlink_status(target, ec);
    if (!ec && std::filesystem::is_symlink(linkStatus) && !std::filesystem::exists(target, ec)) {
        reason = "a link to a file that is not there";
        return OpenOutcome::Damaged;
    }
    auto status = std::filesystem::status(target, ec);
    const bool fileThere = !ec && std::filesystem::exists(status);
    if (fileThere && !std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return OpenOutcome::Damaged;
    }
    if (!hasSqliteHeader(target)) {
        reason = "not a SQLite database";
        return OpenOutcome::Damaged;
    }
    // A new save is the user's alone; SQLite would create it readable by everyone, and gives its WAL the
    // file's mode. An empty file is a new database to SQLite.
    if (!fileThere) {
        const int fd =
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) ::close(fd);
    }
    const std::string folder = std::filesystem::path(target).parent_path().string();
    if (fileThere && ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 && errno == EROFS) {
        reason = "read-only file system";
        return OpenOutcome::ReadOnly;
    }
    int rc = sqlite3_open_v2(target.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfsName());
    auto fail = [&](int code, const std::string& what) {
        reason = shortText(what.empty() ? sqlite3_errstr(code) : what);
        closeConnection();
        if (isReadOnlyCode(code) && fileThere) return OpenOutcome::ReadOnly;
        // A file that is there but cannot be opened is in the way; a missing one means the folder is the
        // problem.
        if ((code & 0xff) == SQLITE_CANTOPEN && !std::filesystem::exists(target, ec))
            return OpenOutcome::Failed;
        if ((code & 0xff) == SQLITE_ERROR && !fileThere) return OpenOutcome::Failed;
        return isDamageCode(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : "");
    sqlite3_extended_result_codes(db_, 1);
    distrustSchema(db_);
    sqlite3_busy_timeout(db_, kOpenBusyMs);
    // Until the file has passed its checks, closing must not fold the WAL into it or delete it:
    // a damaged save is moved aside with its WAL as it was found.
    setCheckpointOnClose(db_, false);
    if (fileThere && sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file cannot be written";
        closeConnection();
        return OpenOutcome::ReadOnly;
    }

    // quick_check reads every page of the file, so damage shows now and not in the middle of a run.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    std::string firstProblem;
    int problems = 0;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            std::string line = columnText(check, 0);
            if (line == "ok") continue;
            // One row may hold several problems, one per line.
            for (size_t at = 0; at <= line.size();) {
                size_t end = line.find('\n', at);
                if (end == std::string::npos) end = line.size();
                if (end > at) {
                    if (firstProblem.empty()) firstProblem = line.substr(at, end - at);
                    ++problems;
                }
                at = end + 1;
            }
        }
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db_));
    if (!firstProblem.empty()) {
        reason = "integrity check: " + shortText(firstProblem);
        if (problems > 1) reason += " and " + std::to_string(problems - 1) + " more problems";
        closeConnection();
        return OpenOutcome::Damaged;
    }

    std::string appId = pragmaText(db_, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (appId != "0" && appId != std::to_string(kApplicationId)) {
        reason = "a database of another application";
        closeConnection();
        return OpenOutcome::Damaged;
    }

    // Our table must be the only thing in the file, with exactly our columns: a view, trigger, index or
    // table of anyone else's is not a save of ours. An empty file becomes ours.
    sqlite3_stmt* objects = nullptr;
    rc = sqlite3_prepare_v2(
        db_, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", -1,
        &objects, nullptr);
    bool haveOurs = false;
    std::string foreign;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(objects);
        if (rc != SQLITE_ROW) continue;
        std::string type = columnText(objects, 0);
        if (type == "table" && columnText(objects, 1) == kTable) {
            haveOurs = true;
        } else if (foreign.empty()) {
            foreign = type;
        }
    }
    sqlite3_finalize(objects);
    if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db_));
    if (!foreign.empty()) {
        reason = "a foreign " + shortText(foreign) + " in the file";
        closeConnection();
        return OpenOutcome::Damaged;
    }
    if (haveOurs) {
        sqlite3_stmt* info = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(entries)", -1, &info, nullptr);
        std::vector<std::string> columns;
        bool keyIsPrimary = false;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(info);
            if (rc == SQLITE_ROW) {
                columns.push_back(columnText(info, 1));
                if (columns.back() == "key" && sqlite3_column_int(info, 5) == 1) keyIsPrimary = true;
            }
        }
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db_));
        if (columns != std::vector<std::string>{"key", "type", "value"} || !keyIsPrimary) {
            reason = "the table has other columns than a save's";
            closeConnection();
            return OpenOutcome::Damaged;
        }
    } else {
        std::string create = "PRAGMA page_size = " + std::to_string(kPageSize) + "; " + kCreateTable +
                             "; PRAGMA application_id = " + std::to_string(kApplicationId);
        rc = execSql(db_, create.c_str());
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    }

    std::string mode = pragmaText(db_, "PRAGMA journal_mode = WAL", rc);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    wal_ = mode == "wal";
    if (!wal_) {
        log_.warn(std::string(kFileName) + ": the file system refused WAL (journal mode " + mode +
                  "); writes will be slower");
    }
    // NORMAL in WAL mode: a commit is a write into the WAL without fsync, which a killed process
    // cannot undo; only a power cut can lose the last commits. The checkpoint thread owns checkpoints.
    rc = execSql(db_, "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;");
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    sqlite3_busy_timeout(db_, kWriteBusyMs);

    if (!prepareStatements()) return fail(sqlite3_errcode(db_), sqlite3_errmsg(db_));
    setCheckpointOnClose(db_, true);
    return OpenOutcome::Ok;
}

bool SqliteStore::openReadOnlyCopy(const std::string& target) {
    openInMemory();
    if (!db_) return false;
    readOnly_ = true;
    // Plain read-only first, so a WAL beside the file is read too; a folder where SQLite cannot even keep
    // its WAL index takes the file as it is.
    sqlite3* source = nullptr;
    bool copied = false;
    for (const char* params : {"?mode=ro", "?immutable=1"}) {
        std::string uri = "file:" + target + params;
        if (sqlite3_open_v2(uri.c_str(), &source,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            distrustSchema(source);
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(source, "SELECT key, type, value FROM entries", -1, &rows, nullptr) ==
                SQLITE_OK) {
                int rc;
                while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
                    std::string key = columnText(rows, 0);
                    if (std::optional<StoreValue> value = readValue(rows, key, 1, 2)) {
                        bindKey(setStmt_, 1, key);
                        bindValue(setStmt_, *value);
                        sqlite3_step(setStmt_);
                        sqlite3_reset(setStmt_);
                    }
                }
                copied = rc == SQLITE_DONE;
            }
            sqlite3_finalize(rows);
        }
        sqlite3_close_v2(source);
        source = nullptr;
        if (copied) break;
        execSql(db_, "DELETE FROM entries");
    }
    if (!copied) readOnly_ = false;
    return copied;
}

std::optional<StoreValue> SqliteStore::readValue(sqlite3_stmt* stmt, std::string_view key, int typeCol,
                                                 int valueCol) {
    const std::string type = columnText(stmt, typeCol);
    const int stored = sqlite3_column_type(stmt, valueCol);
    auto bad = [&](const std::string& why) {
        reportBadValue(key, why);
        return std::nullopt;
    };
    if (type == "int") {
        if (stored != SQLITE_INTEGER) return bad("an int that holds no integer");
        const sqlite3_int64 v = sqlite3_column_int64(stmt, valueCol);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return bad("the int " + std::to_string(v) + " is beyond 32 bits");
        return StoreValue{static_cast<int32_t>(v)};
    }
    if (type == "float") {
        if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return bad("a float that holds no number");
        // Only a hand-edited file holds a double beyond float range; it reads as infinity, not as UB.
        double d = sqlite3_column_double(stmt, valueCol);
        if (std::isnan(d)) return bad("a float that is not a number");
        if (std::fabs(d) > std::numeric_limits<float>::max()) d = std::copysign(HUGE_VAL, d);
        return StoreValue{static_cast<float>(d)};
    }
    if (type == "text") {
        if (stored != SQLITE_TEXT) return bad("a text that holds no text");
        return StoreValue{columnText(stmt, valueCol)};
    }
    return bad("an unknown type \"" + shortText(type) + "\"");
}

void SqliteStore::reportBadValue(std::string_view key, const std::string& why) {
    if (reportedKeys_.count(key)) return;
    reportedKeys_.emplace(key);
    log_.warn(std::string(kFileName) + ": \"" + shortText(std::string(key)) + "\" reads as missing: " + why);
}

void SqliteStore::noteWrongType(std::string_view key, const char* wanted) {
    if (reportedKeys_.count(key)) return;
    reportedKeys_.emplace(key);
    log_.warn(std::string(kFileName) + ": \"" + shortText(std::string(key)) + "\" holds no " + wanted +
              "; it reads as the default");
}

bool SqliteStore::prepareStatements() {
    struct Item {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    const Item items[] = {
        {&getStmt_, "SELECT type, value FROM entries WHERE key = ?1"},
        {&setStmt_,
         "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&deleteStmt_, "DELETE FROM entries WHERE key = ?1"},
        {&listStmt_, "SELECT key, type, value FROM entries ORDER BY key"},
        {&beginStmt_, "BEGIN IMMEDIATE"},
        {&commitStmt_, "COMMIT"},
    };
    for (const Item& item : items) {
        if (sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.stmt, nullptr) !=
            SQLITE_OK) {
            return false;
        }
    }
    return true;
}

void SqliteStore::openInMemory() {
    persistent_ = false;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK &&
        execSql(db_, kCreateTable) == SQLITE_OK && prepareStatements()) {
        return;
    }
    // Only an out-of-memory SQLite ends here; the store then reads defaults and drops writes.
    log_.error("the in-memory save could not be created either; nothing will be remembered");
    closeConnection();
}

void SqliteStore::closeConnection() {
    for (sqlite3_stmt** stmt : {&getStmt_, &setStmt_, &deleteStmt_, &listStmt_, &beginStmt_, &commitStmt_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteStore::moveAside(std::string& movedTo) {
    std::filesystem::path target;
    std::error_code ec;
    std::string base = path_.string() + ".corrupt-" + timestampForName();
    target = base;
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(path_, target, ec);
    if (ec) return false;
    // The WAL and its index belong to the old file; left behind, SQLite could replay them into the new one.
    for (const char* suffix : kSidecars) {
        std::filesystem::path side = path_.string() + suffix;
        if (!std::filesystem::exists(side, ec)) continue;
        std::filesystem::rename(side, target.string() + suffix, ec);
        if (ec) std::filesystem::remove(side, ec);
    }
    movedAside_ = target;
    movedTo = target.filename().string();
    return true;
}

void SqliteStore::close() {
    if (!db_) return;
    inBatch_ = false;
    if (!held_.empty()) {
        writePoint();
        commitHeld();
    }
    if (!held_.empty())
        log_.error(std::string(kFileName) + ": " + std::to_string(held_.size()) +
                   " writes the file refused are lost with this close");
    held_.clear();
    reportRepeatedFailures();
    stopCheckpointer();
    closeConnection();
}

void SqliteStore::abandon() {
    if (!db_) return;
    // The writes held in memory (an open transaction's, or a refused commit's) die with the process.
    inBatch_ = false;
    held_.clear();
    stopCheckpointer(false);
    setCheckpointOnClose(db_, false);
    closeConnection();
}

// A value that reads as missing is missing for presence tests too: a continue level that does not fit its
// type must not start a continued run at level 0.
bool SqliteStore::hasKey(std::string_view key) {
    return get(key).has_value();
}

std::optional<StoreValue> SqliteStore::get(std::string_view key) {
    if (!db_) return std::nullopt;
    if (auto it = held_.find(key); it != held_.end()) return it->second;
    bindKey(getStmt_, 1, key);
    std::optional<StoreValue> value;
    if (sqlite3_step(getStmt_) == SQLITE_ROW) value = readValue(getStmt_, key, 0, 1);
    sqlite3_reset(getStmt_);
    return value;
}

void SqliteStore::set(std::string_view key, StoreValue value) {
    hold(key, std::move(value));
}

void SqliteStore::deleteKey(std::string_view key) {
    hold(key, std::nullopt);
}

void SqliteStore::hold(std::string_view key, std::optional<StoreValue> value) {
    if (!db_) return;
    writePoint();
    if (auto it = held_.find(key); it != held_.end()) {
        it->second = std::move(value);
    } else {
        held_.emplace(std::string(key), std::move(value));
    }
    if (!inBatch_) commitHeld();
}

std::vector<StoreEntry> SqliteStore::entries() {
    std::vector<StoreEntry> out;
    if (!db_) return out;
    auto held = held_.begin();
    // Both lists are sorted by key: a merge, where a held write (or delete) replaces the file's row.
    auto takeHeldUpTo = [&](const std::string* key) {
        for (; held != held_.end() && (!key || held->first <= *key); ++held)
            if (held->second) out.push_back(StoreEntry{held->first, *held->second});
    };
    while (sqlite3_step(listStmt_) == SQLITE_ROW) {
        std::string key = columnText(listStmt_, 0);
        const bool replaced = held_.count(key) > 0;
        takeHeldUpTo(&key);
        if (replaced) continue;
        if (std::optional<StoreValue> value = readValue(listStmt_, key, 1, 2)) {
            out.push_back(StoreEntry{std::move(key), std::move(*value)});
        }
    }
    sqlite3_reset(listStmt_);
    takeHeldUpTo(nullptr);
    return out;
}

void SqliteStore::beginBatch() {
    if (db_) inBatch_ = true;
}

void SqliteStore::commitBatch() {
    inBatch_ = false;
    if (!db_ || held_.empty()) return;
    writePoint();
    commitHeld();
}

void SqliteStore::commitHeld() {
    if (held_.empty()) return;
    const bool failOnPurpose = failCommits_ > 0;
    if (failOnPurpose) --failCommits_;
    // One write on its own commits by itself; several, or one that is to fail, go in one transaction.
    const bool together = held_.size() > 1 || failOnPurpose;
    int rc = together ? stepOnce(beginStmt_) : SQLITE_DONE;
    std::string_view failedKey;
    for (auto it = held_.begin(); rc == SQLITE_DONE && it != held_.end(); ++it) {
        sqlite3_stmt* stmt = it->second ? setStmt_ : deleteStmt_;
        bindKey(stmt, 1, it->first);
        if (it->second) bindValue(stmt, *it->second);
        rc = stepOnce(stmt);
        if (rc != SQLITE_DONE) failedKey = it->first;
    }
    if (rc == SQLITE_DONE && failOnPurpose) rc = SQLITE_FULL;
    if (rc == SQLITE_DONE && together) rc = stepOnce(commitStmt_);
    if (rc != SQLITE_DONE) {
        const std::string cause = failOnPurpose ? sqlite3_errstr(rc) : sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) execSql(db_, "ROLLBACK");
        reportFailure(rc, cause, failedKey);
        return;
    }
    if (writeFailure_ != WriteFailure::None) {
        log_.info(std::string(kFileName) +
                  ": writes land again (held writes saved: " + std::to_string(held_.size()) + ")");
        writeFailure_ = WriteFailure::None;
    }
    held_.clear();
    noteWrite();
}

void SqliteStore::writePoint() {
    static std::atomic<long> writes{0};
    const long at = writes.fetch_add(1, std::memory_order_relaxed) + 1;
    if (at == killAtWrite()) {
        ::kill(::getpid(), SIGKILL);
        ::pause();
    }
    if (at == failAtWrite()) failCommits_ = std::max(failCommits_, 1);
}

void SqliteStore::reportFailure(int rc, const std::string& cause, std::string_view key) {
    writeFailure_ = (rc & 0xff) == SQLITE_FULL ? WriteFailure::DiskFull : WriteFailure::Other;
    int& seen = failures_[cause];
    if (seen++ > 0) return;
    std::string line = std::string(kFileName) + ": could not write";
    if (!key.empty()) line += " \"" + shortText(std::string(key)) + "\"";
    line += " (" + cause + "); " + std::to_string(held_.size()) +
            " writes are held for the next commit; the same failure again is counted, not logged";
    log_.error(line);
}

void SqliteStore::reportRepeatedFailures() {
    for (const auto& [failure, count] : failures_) {
        if (count > 1)
            log_.error(std::string(kFileName) + ": could not write (" + failure + ") " +
                       std::to_string(count) + " times in all");
    }
    failures_.clear();
}

void SqliteStore::noteWrite() {
    ++completedWrites_;
    if (!checkpointDb_) return;
    // Without the mutex a wake-up can be missed; the timer then picks the writes up.
    if (pendingWrites_.fetch_add(1, std::memory_order_relaxed) + 1 == kCheckpointAfterWrites) {
        checkpointWake_.notify_one();
    }
}

void SqliteStore::startCheckpointer() {
    // A rollback journal needs no checkpoints (and the browser build has no threads to run them on).
    if (!wal_) return;
    if (sqlite3_open_v2(path_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        vfsName()) != SQLITE_OK) {
        log_.warn(std::string(kFileName) + ": no checkpoint connection; the WAL grows until the game closes");
        sqlite3_close_v2(checkpointDb_);
        checkpointDb_ = nullptr;
        return;
    }
    // A connection learns that the file is in WAL mode on its first read; until then a checkpoint does
    // nothing.
    execSql(checkpointDb_, "PRAGMA wal_autocheckpoint = 0; SELECT count(*) FROM sqlite_master");
    checkpointStop_ = false;
    checkpointThread_ = std::thread([this] { checkpointLoop(); });
}

void SqliteStore::stopCheckpointer(bool foldWal) {
    if (checkpointThread_.joinable()) {
        {
            std::lock_guard lock(checkpointMutex_);
            checkpointStop_ = true;
        }
        checkpointWake_.notify_one();
        checkpointThread_.join();
    }
    if (checkpointDb_ && !foldWal) setCheckpointOnClose(checkpointDb_, false);
    if (checkpointDb_) sqlite3_close_v2(checkpointDb_);
    checkpointDb_ = nullptr;
}

void SqliteStore::checkpointLoop() {
    bool reported = false;
    std::unique_lock lock(checkpointMutex_);
    while (!checkpointStop_) {
        checkpointWake_.wait_for(lock, kCheckpointInterval, [this] {
            return checkpointStop_ ||
                   pendingWrites_.load(std::memory_order_relaxed) >= kCheckpointAfterWrites;
        });
        if (checkpointStop_) break;
        if (pendingWrites_.exchange(0, std::memory_order_relaxed) == 0) continue;
        lock.unlock();
        // PASSIVE copies what no reader still needs and never takes the write lock, so the game's writes go
        // on.
        int rc =
            sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && !reported) {
            reported = true;
            log_.warn(std::string(kFileName) + ": checkpoint failed (" + sqlite3_errstr(rc) + ")");
        }
        lock.lock();
    }
}

}  // namespace lh
