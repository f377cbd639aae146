// A store let go as a killed process lets it go (the script's `kill`): nothing folded into the file, the
// WAL left in place, an open transaction lost, and the next open recovering every completed write.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/log/log.h"
#include "platform/store/sqlite_store.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

TEST(StoreAbandon, TheWalStaysAnOpenTransactionIsLostAndTheNextOpenRecoversTheRest) {
    std::string tmpl = (fs::temp_directory_path() / "lh-abandon-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    Log log;
    log.setCapture(true);
    {
        SqliteStore store(dir, log);
        ASSERT_TRUE(store.persistent());
        store.setInt("_money", 100);
        {
            Store::Transaction done(store);
            store.setInt("_gems", 5);
            store.setString("LastSession", "2026-03-01 12:00:00+00:00");
        }
        Store::Transaction pending(store);
        store.setInt("_money", 9999);
        store.setInt("_waveLevelContinue", 5);
        store.abandon();
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(store.getInt("_money"), 0);  // what is let go reads as nothing
    }
    std::error_code ec;
    EXPECT_TRUE(fs::exists(dir / "save.db-wal", ec));
    EXPECT_GT(fs::file_size(dir / "save.db-wal", ec), 0u);
    {
        SqliteStore next(dir, log);
        EXPECT_EQ(next.getInt("_money"), 100);
        EXPECT_EQ(next.getInt("_gems"), 5);
        EXPECT_EQ(next.getString("LastSession"), "2026-03-01 12:00:00+00:00");
        EXPECT_FALSE(next.hasKey("_waveLevelContinue"));
        EXPECT_FALSE(next.movedAside().has_value());
    }
    // A store closed as the app quits folds the WAL in and removes it.
    EXPECT_FALSE(fs::exists(dir / "save.db-wal", ec));
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace lh
