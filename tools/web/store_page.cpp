// The browser's save, checked in a real page: the game's SqliteStore on /data (IndexedDB, web/persist.js).
// Each load counts one visit in "WebVisits" and adds 25 to "Money" in one transaction, then asks for the
// copy to lasting storage. The page's script reads window.laneholdStore: {visits, money, persistent}.
// The browser test reloads and reopens the page and expects the counts to go on from the saved ones.
#include <emscripten.h>

#include <cstdint>

#include "platform/store/sqlite_store.h"

int main() {
    // Lives as long as the page: the runtime is kept alive after main returns.
    static lh::SqliteStore store("/data");
    const uint64_t before = store.completedWrites();
    {
        lh::Store::Transaction t(store);
        store.setInt("WebVisits", store.getInt("WebVisits") + 1);
        store.setInt("Money", store.getInt("Money") + 25);
    }
    if (store.completedWrites() != before) EM_ASM(Module.lanehold.persist());
    // Set field by field: a comma inside EM_ASM's braces would split the macro's arguments.
    EM_ASM(
        {
            var s = window.laneholdStore = new Object();
            s.visits = $0;
            s.money = $1;
            s.persistent = !!$2;
        },
        store.getInt("WebVisits"), store.getInt("Money"), store.persistent());
    return 0;
}
