// Handles to scene objects and their components.
// A handle is an object slot plus a generation: once the object is destroyed the slot's generation moves on
// and every handle to it reads as absent. Handles resolve through the current World.
#pragma once

#include <cstdint>
#include <limits>

namespace lh {

class GameObject;
class Component;

struct ObjectId {
    uint32_t index = std::numeric_limits<uint32_t>::max();
    uint32_t generation = 0;

    bool valid() const { return index != std::numeric_limits<uint32_t>::max(); }
    friend bool operator==(ObjectId, ObjectId) = default;
};

// Resolves an id in the current world; nullptr when the object is gone.
GameObject* resolveObject(ObjectId id);
// The component in slot `slot` of that object; nullptr when either is gone.
Component* resolveComponent(ObjectId id, int32_t slot);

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

}  // namespace lh
