#include "engine/registry.h"

namespace lh {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry r;
    return r;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    for (const auto& c : classes_)
        if (c.name == name) return &c;
    return nullptr;
}

int ClassRegistry::orderOf(std::string_view name) const {
    auto it = order_.find(name);
    return it == order_.end() ? 0 : it->second;
}

void ClassRegistry::resetAllStatics() const {
    for (const auto& c : classes_)
        if (c.resetStatics) c.resetStatics();
}

}  // namespace lh
