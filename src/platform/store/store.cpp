/*
 * Typed reads go through one template over the virtual get(), so each store supplies only raw
 * values. Transaction guards share a depth counter in the store, and its batch hooks run only as
 * that counter leaves or returns to zero. The map-backed store keeps the empty hooks, so its
 * writes apply at once even inside a guard.
 */
#include "platform/store/store.h"

namespace lh {

// No conversion between types: an int 3 read as float reports the mismatch and gives 0.0f, while a
// missing key gives the fallback unreported.
template <class T>
T Store::getAs(std::string_view key, T fallback, const char* wanted) {
    std::optional<StoreValue> value = get(key);
    if (!value) return fallback;
    if (const T* typed = std::get_if<T>(&*value)) return *typed;
    noteWrongType(key, wanted);
    return fallback;
}

int32_t Store::getInt(std::string_view key) {
    return getAs<int32_t>(key, 0, "int");
}

float Store::getFloat(std::string_view key) {
    return getAs<float>(key, 0.0f, "float");
}

std::string Store::getString(std::string_view key) {
    return getAs<std::string>(key, std::string(), "text");
}

std::vector<std::string> Store::keys() {
    std::vector<std::string> out;
    for (StoreEntry& entry : entries()) out.push_back(std::move(entry.key));
    return out;
}

Store::Transaction::Transaction(Store& store) : store_(&store) {
    // Post-increment: the first guard sees 0 and begins the batch, a nested one sees 1 and does
    // not.
    if (store_->transactionDepth_++ == 0) store_->beginBatch();
}

void Store::Transaction::commit() {
    if (!store_) return;
    if (--store_->transactionDepth_ == 0) store_->commitBatch();
    // Clearing the pointer keeps the destructor from lowering the depth a second time after an
    // early commit.
    store_ = nullptr;
}

bool MemoryStore::hasKey(std::string_view key) {
    return values_.find(key) != values_.end();
}

std::optional<StoreValue> MemoryStore::get(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryStore::set(std::string_view key, StoreValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

void MemoryStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

std::vector<StoreEntry> MemoryStore::entries() {
    std::vector<StoreEntry> out;
    out.reserve(values_.size());
    // Map order gives the sorting by key that entries() promises.
    for (const auto& [key, value] : values_) out.push_back(StoreEntry{key, value});
    return out;
}

const char* storeTypeName(const StoreValue& value) {
    // The index follows the order of types in StoreValue, so reordering them there changes these
    // names.
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "text";
    }
}

}  // namespace lh
