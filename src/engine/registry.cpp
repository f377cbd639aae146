/*
 * Looks up registered component classes by name for their entry, load check and order, and runs
 * each class's static reset where it has one.
 */
#include "engine/registry.h"

namespace lh {

ClassRegistry& ClassRegistry::instance() {
    // Built on first use, so code that runs during static initialisation can already register
    // classes.
    static ClassRegistry r;
    return r;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const LoadCheck* ClassRegistry::loadCheckOf(std::string_view name) const {
    const ClassInfo* info = find(name);
    return info && info->loadCheck ? &info->loadCheck : nullptr;
}

int ClassRegistry::orderOf(std::string_view name) const {
    const ClassInfo* info = find(name);
    return info ? info->order : 0;
}

void ClassRegistry::resetAllStatics() const {
    for (const auto& c : classes_)
        if (c.resetStatics) c.resetStatics();
}

}  // namespace lh
