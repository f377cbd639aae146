// A store for tests of atomic actions: it counts the writes made outside a transaction and the transactions
// committed, so a test can say "one action, one commit, nothing on its own".
#pragma once

#include "platform/store/store.h"

namespace game_test {

class CountingStore : public lh::MemoryStore {
public:
    int loneWrites = 0;
    int batches = 0;
    void set(std::string_view key, lh::StoreValue value) override {
        if (!inTransaction()) ++loneWrites;
        MemoryStore::set(key, std::move(value));
    }
    void deleteKey(std::string_view key) override {
        if (!inTransaction()) ++loneWrites;
        MemoryStore::deleteKey(key);
    }

protected:
    void commitBatch() override { ++batches; }
};

}  // namespace game_test
