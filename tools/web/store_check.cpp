// The saved-state store as the browser build compiles it (SQLite in wasm, single-threaded), checked on a
// real folder through node's file system: `node web_store_check.js DIR`. Writes a run's worth of keys,
// one transaction and one rolled-over value, closes, opens the same folder again and reads them back.
// Exits 0 when every value came back, 1 with the first difference on stderr.
#include <cstdio>
#include <string>

#include "platform/log/log.h"
#include "platform/store/sqlite_store.h"

namespace {

int failures = 0;

template <class A, class B>
void expect(const char* what, const A& got, const B& want) {
    if (got == want) return;
    ++failures;
    std::fprintf(stderr, "web store: %s differs\n", what);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_store_check DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        lh::SqliteStore store(dir);
        expect("persistent", store.persistent(), true);
        store.setInt("Money", 125);
        store.setFloat("MusicVolume", 0.5f);
        store.setString("PlayerName", "Ayla");
        {
            lh::Store::Transaction t(store);
            store.setInt("Money", 95);
            store.setInt("Research_Armor", 1);
        }
        store.setInt("Gone", 1);
        store.deleteKey("Gone");
        store.close();
    }
    lh::SqliteStore again(dir);
    expect("persistent after reopen", again.persistent(), true);
    expect("moved aside", again.movedAside().has_value(), false);
    expect("Money", again.getInt("Money"), 95);
    expect("Research_Armor", again.getInt("Research_Armor"), 1);
    expect("MusicVolume", again.getFloat("MusicVolume"), 0.5f);
    expect("PlayerName", again.getString("PlayerName"), std::string("Ayla"));
    expect("Gone", again.hasKey("Gone"), false);
    expect("entries", again.entries().size(), size_t{4});
    if (failures == 0) std::printf("web store: every value came back\n");
    return failures == 0 ? 0 : 1;
}
