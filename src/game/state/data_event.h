// DataEvent: an event that carries one integer to its listeners, called in the order they were added.
// A listener may name the component that owns it; once that component is gone it is skipped, so a
// listener of a closed scene never runs on a freed object.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace lh {

class DataEvent {
public:
    void AddListener(std::function<void(int)> fn, const Component* owner = nullptr) {
        listeners_.push_back({owner ? owner->selfRef() : RefBase{}, std::move(fn)});
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(int value) {
        // Listeners may add or clear listeners while they run: call a copy.
        const auto copy = listeners_;
        for (const auto& l : copy) {
            if (!l.owner.isNull() && !resolveComponent(l.owner.id, l.owner.slot)) continue;
            l.fn(value);
        }
    }

private:
    struct Listener {
        RefBase owner;
        std::function<void(int)> fn;
    };
    std::vector<Listener> listeners_;
};

}  // namespace lh
