// The saved-state store: a persistent map from case-sensitive text keys to 32-bit ints, 32-bit floats
// or texts. Reading a missing key, or a key holding another type, gives 0, 0.0f or "" (the SQLite store logs
// the second case once per key).
// Store is the interface the game sees; MemoryStore serves tests, SqliteStore (sqlite_store.h) the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lh {

using StoreValue = std::variant<int32_t, float, std::string>;

struct StoreEntry {
    std::string key;
    StoreValue value;
    friend bool operator==(const StoreEntry&, const StoreEntry&) = default;
};

class Store {
public:
    virtual ~Store() = default;

    virtual bool hasKey(std::string_view key) = 0;
    // The stored value with its type; nullopt when the key is missing.
    virtual std::optional<StoreValue> get(std::string_view key) = 0;
    // Every write is durable when it returns, unless a Transaction is open.
    virtual void set(std::string_view key, StoreValue value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    // All entries sorted by key, for state dumps.
    virtual std::vector<StoreEntry> entries() = 0;
    // False when what is written lasts only as long as this app run (the save file could not be used).
    virtual bool persistent() const { return true; }
    // Why the latest commit did not reach the save file. Its writes are held, reads see them, and the next
    // commit carries them before anything later: the save never holds a later write without them.
    enum class WriteFailure { None, DiskFull, Other };
    virtual WriteFailure writeFailure() const { return WriteFailure::None; }
    // Where a save file found damaged or not ours at open was moved; nullopt when none was.
    virtual std::optional<std::filesystem::path> movedAside() const { return std::nullopt; }

    int32_t getInt(std::string_view key);
    float getFloat(std::string_view key);
    std::string getString(std::string_view key);
    void setInt(std::string_view key, int32_t value) { set(key, StoreValue{value}); }
    void setFloat(std::string_view key, float value) { set(key, StoreValue{value}); }
    void setString(std::string_view key, std::string_view value) { set(key, StoreValue{std::string(value)}); }
    std::vector<std::string> keys();

    // Groups writes so they land together or not at all: a process killed before the outermost
    // guard ends leaves none of them. Guards nest; only the outermost one commits.
    // Reads inside the guard see its writes. A guard must not outlive its store.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction() { commit(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Ends this guard's part early; later calls and the destructor do nothing.
        void commit();

    private:
        Store* store_;
    };

    bool inTransaction() const { return transactionDepth_ > 0; }

protected:
    virtual void beginBatch() {}
    virtual void commitBatch() {}
    // A typed read found the key holding another type; the read gives the default.
    virtual void noteWrongType(std::string_view key, const char* wanted) { (void)key, (void)wanted; }

private:
    template <class T>
    T getAs(std::string_view key, T fallback, const char* wanted);

    int transactionDepth_ = 0;
};

class MemoryStore : public Store {
public:
    bool hasKey(std::string_view key) override;
    std::optional<StoreValue> get(std::string_view key) override;
    void set(std::string_view key, StoreValue value) override;
    void deleteKey(std::string_view key) override;
    std::vector<StoreEntry> entries() override;

private:
    std::map<std::string, StoreValue, std::less<>> values_;
};

// "int", "float" or "text"; used by dumps and by the store's own table.
const char* storeTypeName(const StoreValue& value);

}  // namespace lh
