// The world: owner of every scene object and template, the frame loop, time, routines, delayed calls,
// destroys and scene loads. One world is current at a time; handles resolve through it.
// Frame order: input -> scene-start steps -> physics and contacts -> per-frame steps -> late systems
// -> routines and delayed calls that are due -> delayed destroys, destroys and scene loads.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/time.h"

namespace lh {

enum class Phase { Input, Physics, Late, EndOfFrame };

// A service that the world steps in one or more phases (physics, navigation, input, ...).
class System {
public:
    virtual ~System() = default;
    virtual void onPhase(Phase phase, World& world) { (void)phase, (void)world; }
    // The object's components are about to be freed; drop anything that points at them.
    virtual void onObjectDestroyed(GameObject& obj) { (void)obj; }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();
    void makeCurrent();

    // ---- objects ----
    GameObject& createObject(std::string name, GameObject* parent = nullptr, bool asTemplate = false);
    void setParent(GameObject& child, GameObject* parent);
    GameObject* get(ObjectId id) const;
    // Runs creation and enable steps for every active object created since the last call (scene load order).
    void awakePending();

    // Deep-copies `original` (a template or a live object) into the scene as an active root;
    // references inside the copied tree point into the copy, others keep their target.
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position);
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation);
    GameObject& Instantiate(const GameObject& original);

    // Takes effect at the end of the frame, or at the end of the frame in which `delay` game seconds have run
    // out.
    void Destroy(GameObject& obj, float delay = 0.0f);
    void DontDestroyOnLoad(GameObject& obj);
    // The app's end: every object, survivors too, runs its disable and destroy steps and is freed.
    void destroyAll();

    // Scene order: creation order. Templates are never found.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Every live scene object in creation order, templates excluded unless asked.
    std::vector<GameObject*> objects(bool includeTemplates = false) const;
    GameObject* findByName(std::string_view name, bool includeTemplates = false) const;

    // ---- scenes ----
    using SceneBuilder = std::function<void(World&, int index)>;
    void setSceneBuilder(SceneBuilder b) { sceneBuilder_ = std::move(b); }
    // Builds a scene at once (the app's first load).
    void loadSceneNow(int index);
    // Takes effect at the end of the frame.
    void LoadScene(int index) { pendingScene_ = index; }
    bool sceneLoadPending() const { return pendingScene_ >= 0; }
    int sceneLoads() const { return sceneLoads_; }

    // ---- frame ----
    // One frame of `realDt` seconds of real time; game time advances by realDt * timeScale.
    void step(double realDt);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // Called once in the next frame, right after its scene-start steps.
    void afterStartsOnce(std::function<void()> fn) { afterStarts_.push_back(std::move(fn)); }

    // ---- app events, sent to every active and enabled component ----
    void sendAppPause(bool paused);
    void sendAppFocus(bool focused);
    void sendAppQuit();

    // ---- systems and services ----
    void addSystem(System* s) {
        systems_.push_back(s);
        systemsNow_.reset();
    }
    void removeSystem(System* s);
    template <class T>
    void setService(T* s) {
        services_[std::type_index(typeid(T))] = s;
        servicesVersion_ = ++servicesClock_;
    }
    // Looked up many times a frame: each thread remembers its last answer per service type, good while
    // neither the world nor its set of services changed (versions come from one clock, so a new world at
    // a dead one's address never matches).
    template <class T>
    T* service() const {
        struct Seen {
            const World* world = nullptr;
            uint64_t version = 0;
            T* service = nullptr;
        };
        thread_local Seen seen;
        if (seen.world == this && seen.version == servicesVersion_) return seen.service;
        auto it = services_.find(std::type_index(typeid(T)));
        T* found = it == services_.end() ? nullptr : static_cast<T*>(it->second);
        seen = Seen{this, servicesVersion_, found};
        return found;
    }

    // ---- used by components ----
    void startRoutine(Component& owner, Routine r);
    void stopRoutines(Component& owner);
    void invoke(Component& owner, std::string_view op, float delay);
    void cancelInvokes(Component& owner);
    // Calls a described operation by name; false when the component has no such operation.
    static bool callOp(Component& c, std::string_view op, const OpArg& arg = {});
    static std::optional<OpInfo> findOp(Component& c, std::string_view op);

    // Execution order first, then creation order.
    void sortByOrder(std::vector<Component*>& cs) const;

    // Internal: lifecycle plumbing used by GameObject.
    void activationChanged(GameObject& obj, bool wasActive);
    void componentAdded(GameObject& obj, Component& c);
    void startLater(Component& c) { pendingStart_.push_back(c.selfRef()); }
    GameObject* resolve(ObjectId id) const;

private:
    using Slot = detail::ObjectSlot;
    // The clocks a copied wait runs on, as runRoutines reads them; kAlwaysDue for no wait and conditions.
    enum RoutineClock : uint8_t { kGameClock, kRealClock, kFrameClock, kAlwaysDue, kClocks };
    struct RoutineEntry {
        RefBase owner;
        // The owner's next entry, older than this one (Component::routineHead_ starts the chain); kept
        // right by every compaction, which is the only thing that moves entries.
        uint32_t nextOfOwner = kNoRoutine;
        Routine::Handle handle;
        // A copy of the wait the routine last suspended on, so the many routines still waiting are passed
        // over without reading their frames (spread over the heap): due once the clock reaches `due`.
        double due = 0;
        WaitKind kind = WaitKind::None;
        RoutineClock clock = kAlwaysDue;
        bool stopped = false;
    };
    struct InvokeEntry {
        RefBase owner;
        std::string op;
        double due = 0;
    };
    struct DelayedDestroy {
        ObjectId id;
        double due = 0;
    };

    void runStarts();
    void runUpdates();
    void runRoutines();
    void runInvokes();
    void endOfFrame();
    void flushDestroys();
    void freeTree(GameObject& obj);
    void disableTree(GameObject& obj);
    void enableTree(GameObject& obj);
    void wakeObjects(const std::vector<GameObject*>& objs);
    void collectTree(GameObject& obj, std::vector<GameObject*>& out);
    // A routine waiting on a condition: the condition holds now (no condition holds at once).
    bool conditionHolds(const RoutineEntry& e) const;
    // Each clock's reading for the copied waits (the time ones with the rounding margin).
    void readClocks(double (&now)[kClocks]) const;
    static void noteWait(RoutineEntry& e);
    void markStopped(size_t index);
    void sweepRoutines();
    void compactRoutines();
    // The component of a handle in this world (not the current one); nullptr when it is gone.
    Component* componentIn(const RefBase& r) const;
    void compactOrder();
    void buildScene(int index);

    std::vector<Slot> slots_;
    detail::SlotTable slotTable_;  // slots_ as handles read it, while this world is current
    void slotsMoved() { slotTable_ = {slots_.data(), static_cast<uint32_t>(slots_.size())}; }
    static void setCurrent(World* w);
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectId> order_;  // creation order (may hold stale ids until compacted)
    std::vector<ObjectId> pendingAwake_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<RefBase> pendingStart_;
    // A component with a per-frame step. Its pointer is read without a look-up: a free takes the entry out
    // of the list (Component::updatePos_) before the component goes.
    struct UpdateEntry {
        Component* component;  // nullptr: a hole left by a free, until the list is packed
        RefBase ref;
    };
    using UpdateList = std::vector<UpdateEntry>;
    // In execution order once sorted (updateDirty_: appended since). A walk holds the list it started with:
    // a change made meanwhile goes to a copy (updatesForWrite), so a component added or removed during a
    // phase waits for the next one, also in a nested step. Only a nested step can free a component the
    // walk still names; the walk then asks each entry's handle.
    std::shared_ptr<UpdateList> updates_ = std::make_shared<UpdateList>();
    UpdateList& updatesForWrite();
    void sortUpdates();  // execution order, without holes; every entry's position noted
    size_t updateHoles_ = 0;
    bool updateDirty_ = false;
    uint64_t freed_ = 0;  // counts the frees of object trees
    std::shared_ptr<const std::vector<System*>> systemsNow_;
    std::shared_ptr<const std::vector<System*>> systemsSnapshot();
    std::vector<RoutineEntry> routines_;     // in the order they run; holes (no handle) until compacted
    std::vector<uint32_t> stoppedRoutines_;  // entries stopped whose handles are not yet destroyed
    size_t deadRoutines_ = 0;                // entries whose handle is destroyed, not yet compacted away
    int running_ = 0;  // routines executing right now; handles are destroyed only when none is
    std::vector<InvokeEntry> invokes_;
    std::vector<System*> systems_;
    std::vector<std::function<void()>> afterStarts_;
    std::unordered_map<std::type_index, void*> services_;
    static inline std::atomic<uint64_t> servicesClock_{0};
    uint64_t servicesVersion_ = ++servicesClock_;
    SceneBuilder sceneBuilder_;
    Time time_;
    int pendingScene_ = -1;
    int sceneLoads_ = 0;
    long long nextSeq_ = 1;
    long long nextSerial_ = 1;
    size_t staleInOrder_ = 0;
    bool inRoutinePhase_ = false;
    bool routinesStopped_ = false;  // some entry is stopped and not yet swept
    World* previous_ = nullptr;
};

// The current world's object, for handles and free functions.
World& world();

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (ObjectId id : order_) {
        GameObject* o = resolve(id);
        if (!o || o->isTemplate() || o->isDestroyed()) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (ObjectId id : order_) {
        GameObject* o = resolve(id);
        if (!o || o->isTemplate() || o->isDestroyed()) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

}  // namespace lh
