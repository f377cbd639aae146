// Handles to partners that are not built yet, known only by class name: the tutorial the spawner advances
// (Tutorial). Like Ref<T>, a handle names one component;
// its operations are reached through the partner's own description, so a call it does not describe has no
// effect, and nothing here changes when they arrive. Partners that exist are reached through typed handles.
#pragma once

#include <string_view>

#include "engine/object.h"

namespace lh {

// The first component of `obj` whose class is `className`; nullptr when there is none.
Component* FindComponentByClass(const GameObject& obj, std::string_view className);
// Calls a described operation of `c`. False, and nothing happens, when c is null or describes no such operation.
bool CallOperation(Component* c, std::string_view op, const OpArg& arg = {});

template <class Tag>
class NamedRef : public RefBase {
public:
    static constexpr const char* kClassName = Tag::kClassName;

    NamedRef() = default;
    NamedRef(std::nullptr_t) {}
    // Takes `c` only when it is of the named class; anything else leaves the handle null.
    NamedRef& operator=(Component* c) {
        if (c && std::string_view(c->className()) == kClassName) {
            id = c->gameObject().id();
            slot = c->slot();
        } else {
            reset();
        }
        return *this;
    }
    NamedRef& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Null once the object is destroyed (end of frame) or when the handle is unset.
    Component* get() const { return isNull() ? nullptr : resolveComponent(id, slot); }
    explicit operator bool() const { return get() != nullptr; }

    static bool accepts(const Component* c) { return c && std::string_view(c->className()) == kClassName; }
    // Describes the handle as a reference field that accepts components of the named class.
    void describe(Visitor& v, std::string_view name, const FieldInfo& info = {}) {
        v.visitRef(name, *this, RefKind{kClassName, &NamedRef::accepts}, info);
    }
};

struct TutorialClass {
    static constexpr const char* kClassName = "Tutorial";
};
using TutorialRef = NamedRef<TutorialClass>;

}  // namespace lh
