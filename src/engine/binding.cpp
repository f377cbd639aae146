/*
 * Splits a binding's call at its first dot into class and operation, finds the component it names
 * and has the world run the operation on it.
 */
#include "engine/binding.h"

#include "engine/world.h"

namespace lh {

// The view points into `call`, so it holds only while that string is unchanged.
std::string_view Binding::className() const {
    auto dot = call.find('.');
    return std::string_view(call).substr(0, dot == std::string::npos ? call.size() : dot);
}

std::string_view Binding::operation() const {
    auto dot = call.find('.');
    return dot == std::string::npos ? std::string_view{} : std::string_view(call).substr(dot + 1);
}

static Component* componentOfClass(const GameObject& o, std::string_view cls) {
    for (const auto& c : o.components())
        if (cls == c->className()) return c.get();
    return nullptr;
}

Component* FindBindingTarget(const Binding& b) {
    std::string_view cls = b.className();
    // A set target that no longer resolves gives null; the world is searched only for bindings
    // without a target.
    if (!b.target.isNull()) {
        GameObject* o = b.target.get();
        return o ? componentOfClass(*o, cls) : nullptr;
    }
    World* w = World::current();
    if (!w) return nullptr;
    for (GameObject* o : w->objects())
        if (!o->isDestroyed())
            if (Component* c = componentOfClass(*o, cls)) return c;
    return nullptr;
}

bool Invoke(const Binding& b) {
    Component* c = FindBindingTarget(b);
    return c && World::callOp(*c, b.operation(), b.arg);
}

}  // namespace lh
