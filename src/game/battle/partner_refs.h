// Handles to battle partners of other subsystems, known by class name: the warrior an enemy or a boss
// fights (WarriorAttack_1) and the tutorial the spawner advances (Tutorial). Like Ref<T>, a handle names one
// component; its operations and flags are reached through the partner's own description, so a call it does
// not describe has no effect and an undescribed flag reads false, and nothing here changes when they arrive.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "engine/object.h"

namespace lh {

// The first component of `obj` whose class is `className`; nullptr when there is none.
Component* FindComponentByClass(const GameObject& obj, std::string_view className);
// Calls a described operation of `c`. False, and nothing happens, when c is null or describes no such operation.
bool CallOperation(Component* c, std::string_view op, const OpArg& arg = {});
// The described bool field `name` of `c`; nullptr when it describes none. Valid while `c` lives.
bool* FindBoolField(Component& c, std::string_view name);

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

struct WarriorClass {
    static constexpr const char* kClassName = "WarriorAttack_1";
};

// The warrior an enemy or a boss fights. The warrior describes its flag "isdead" and its operation
// "TakeDamage" (one int). The flag's address is kept with the handle value it was found for: the same
// value resolving again means the same live component (generations never repeat), and enemies read the
// flag every frame.
class WarriorRef : public NamedRef<WarriorClass> {
public:
    using NamedRef::NamedRef;
    using NamedRef::operator=;

    // True only for a present warrior whose flag is set; an absent one is not "dead", it is absent.
    bool isdead() const;
    void TakeDamage(int damage) const;
    glm::vec3 position() const;

private:
    mutable RefBase flagRef_;
    mutable const bool* flag_ = nullptr;
};

}  // namespace lh
