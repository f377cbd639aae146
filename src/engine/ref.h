// Handles to scene objects and their components.
// A handle is an object slot plus a generation: once the object is destroyed the slot's generation moves on
// and every handle to it reads as absent. Handles resolve through the current World.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace lh {

class GameObject;
class Component;

struct ObjectId {
    uint32_t index = std::numeric_limits<uint32_t>::max();
    uint32_t generation = 0;

    bool valid() const { return index != std::numeric_limits<uint32_t>::max(); }
    friend bool operator==(ObjectId, ObjectId) = default;
};

namespace detail {
// One object slot of a world: its object (none once freed) and the generation a live handle carries.
struct ObjectSlot {
    std::unique_ptr<GameObject> obj;
    uint32_t generation = 1;
};
// A world's slots as handles read them; the world keeps it in step with its slot list.
struct SlotTable {
    const ObjectSlot* slots = nullptr;
    uint32_t size = 0;
};
inline constexpr SlotTable kNoSlots{};
// The current world's table (kNoSlots without a world), so that a handle resolves without a call.
inline const SlotTable* currentSlots = &kNoSlots;
}  // namespace detail

// Resolves an id in the current world; nullptr when the object is gone. The empty id's index is past
// every table's end.
inline GameObject* resolveObject(ObjectId id) {
    const detail::SlotTable& t = *detail::currentSlots;
    if (id.index >= t.size) return nullptr;
    const detail::ObjectSlot& s = t.slots[id.index];
    return s.generation == id.generation ? s.obj.get() : nullptr;
}
// The component in slot `slot` of that object; nullptr when either is gone. Defined with GameObject.
inline Component* resolveComponent(ObjectId id, int32_t slot);

// Type-erased handle. slot < 0 means the handle names the object itself.
struct RefBase {
    ObjectId id;
    int32_t slot = -1;

    bool isNull() const { return !id.valid(); }
    void reset() { *this = RefBase{}; }
    friend bool operator==(const RefBase&, const RefBase&) = default;
};

// Ref<GameObject> names an object; Ref<T> for a component class names one component on an object.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { assign(p); }
    Ref& operator=(T* p) {
        assign(p);
        return *this;
    }

    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    void assign(T* p);
};

namespace detail {
// C is Component: a template parameter, so the cross-cast waits for a use where Component is complete.
template <class C, class P>
RefBase refToComponentOf(P* p) {
    C* c = dynamic_cast<C*>(p);
    return c ? c->selfRef() : RefBase{};
}
template <class I, class C>
I* interfaceOf(C* c) {
    return dynamic_cast<I*>(c);
}
}  // namespace detail

// A handle to a component known by an interface it implements rather than by its class. I names itself
// (I::kClassName, for load messages) and is polymorphic; a component is accepted when it implements I.
// Like Ref<T>, it reads as absent once the object is destroyed.
template <class I>
class InterfaceRef : public RefBase {
public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    InterfaceRef(I* p) { assign(p); }
    InterfaceRef& operator=(I* p) {
        assign(p);
        return *this;
    }
    InterfaceRef& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    I* get() const {
        Component* c = component();
        if (!c) return nullptr;
        // A component never leaves its slot while its object lives, so the cross-cast of this id and slot is
        // made once; the handle's id may be rewritten under it (a clone's references), hence the key.
        if (!(castId_ == id && castSlot_ == slot)) {
            cast_ = detail::interfaceOf<I>(c);
            castId_ = id;
            castSlot_ = slot;
        }
        return cast_;
    }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The component behind the interface; nullptr once it is gone.
    Component* component() const { return isNull() ? nullptr : resolveComponent(id, slot); }

private:
    void assign(I* p) {
        RefBase r = p ? detail::refToComponentOf<Component>(p) : RefBase{};
        id = r.id;
        slot = r.slot;
    }

    mutable I* cast_ = nullptr;
    mutable ObjectId castId_;
    mutable int32_t castSlot_ = -1;
};

}  // namespace lh
