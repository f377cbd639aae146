// Fuzz target: the save store reading what a save file may hold. The input is either rows written
// straight into a save's table with any type name and any SQLite value (integers past 32 bits, blobs,
// nulls, texts that are not UTF-8), or a whole file of any bytes. Then: every listed entry reads back as
// listed, the state dumps, and a write after it lands in a save that opens again.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/world.h"
#include "fuzz.h"
#include "platform/json_text.h"
#include "platform/log/log.h"
#include "platform/store/sqlite_store.h"
#include "scene/scene_dump.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    const uint8_t* p;
    const uint8_t* end;
    bool more() const { return p < end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
    std::string bytes(size_t n) {
        n = std::min(n, static_cast<size_t>(end - p));
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
    template <class T>
    T raw() {
        T v{};
        std::string b = bytes(sizeof v);
        std::memcpy(&v, b.data(), b.size());
        return v;
    }
};

bool sameValue(const lh::StoreValue& a, const lh::StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        float g = std::get<float>(b);
        return (std::isnan(*f) && std::isnan(g)) || std::memcmp(f, &g, sizeof g) == 0;
    }
    return a == b;
}

// Rows as a hand-edited or foreign file could hold them, in a save the store made itself.
void writeRows(const fs::path& file, Input& in) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert,
                       nullptr);
    static const char* kTypes[] = {"int", "float", "text", ""};
    for (int rows = 0; in.more() && rows < 64 && insert; ++rows) {
        std::string key = in.bytes(in.byte() % 24);
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        uint8_t t = in.byte() % 6;
        std::string type = t < 4 ? kTypes[t] : in.bytes(4);
        if (t == 4)
            sqlite3_bind_null(insert, 2);
        else
            sqlite3_bind_text(insert, 2, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
        switch (in.byte() % 5) {
            case 0:
                sqlite3_bind_int64(insert, 3, in.raw<int64_t>());
                break;
            case 1:
                sqlite3_bind_double(insert, 3, in.raw<double>());
                break;
            case 2: {
                std::string s = in.bytes(in.byte() % 32);
                sqlite3_bind_text(insert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case 3: {
                std::string s = in.bytes(in.byte() % 32);
                sqlite3_bind_blob(insert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(insert, 3);
                break;
        }
        sqlite3_step(insert);  // a null type breaks NOT NULL and is refused by SQLite: the row is skipped
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("lanehold-fuzz-store-" + std::to_string(::getpid()));
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    static lh::Log log;
    log.setCapture(true);
    log.clearLines();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "save.db";
    Input in{data, data + size};
    if (in.byte() % 2 == 0) {
        { lh::SqliteStore fresh(dir, log); }  // an empty save of the store's own layout
        writeRows(file, in);
    } else {
        std::ofstream(file, std::ios::binary) << in.bytes(size);
    }

    {
        lh::SqliteStore store(dir, log);
        auto entries = store.entries();
        for (const lh::StoreEntry& e : entries) {
            auto v = store.get(e.key);
            FUZZ_CHECK(v.has_value(), "a listed key reads");
            FUZZ_CHECK(sameValue(*v, e.value), "a listed key reads the listed value");
            FUZZ_CHECK(store.hasKey(e.key), "a listed key is there");
            store.getInt(e.key);
            store.getFloat(e.key);
            store.getString(e.key);
        }
        lh::World empty;
        lh::DumpContext ctx = lh::DumpContext::FromWorld(empty);
        ctx.store = entries;
        lh::JsonText(lh::DumpState(empty, ctx), 2);
        store.setInt("fuzzWrite", 7);
        FUZZ_CHECK(store.getInt("fuzzWrite") == 7, "a write reads back");
        if (!store.persistent()) return 0;
    }
    lh::SqliteStore again(dir, log);
    FUZZ_CHECK(again.getInt("fuzzWrite") == 7, "a write lands in a save that opens again");
    return 0;
}
