/*
 * Matches components by class name and forwards named calls to World, so callers need no partner
 * type.
 */
#include "game/shared/partner_refs.h"

#include "engine/world.h"

namespace lh {

Component* FindComponentByClass(const GameObject& obj, std::string_view className) {
    // The null check skips empty component slots.
    for (const auto& c : obj.components())
        if (c && std::string_view(c->className()) == className) return c.get();
    return nullptr;
}

bool CallOperation(Component* c, std::string_view op, const OpArg& arg) {
    if (!c) return false;
    return World::callOp(*c, op, arg);
}

}  // namespace lh
