/*
 * Holds game objects in slots checked by generation, and drives their components through creation,
 * enable, start, update, routines, delayed calls and destruction. Objects from createObject wait
 * in a list until a scene build wakes them, while Instantiate wakes its copies itself; both end in
 * wakeObjects, which queues components for the start step of a frame. Destroy only marks or
 * schedules, and flushDestroys does the freeing, at the end of a frame or around a scene build.
 * Loops that run lifecycle callbacks walk copied lists, since a callback may add or remove
 * objects. The update, routine and creation-order lists gather holes and are packed once there are
 * enough of them.
 */
#include "engine/world.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <unordered_map>

namespace lh {

namespace {
// Not owned. It changes only in setCurrent, which switches the handle table along with it.
World* g_current = nullptr;
// Slack added to a clock before it is compared with a due time, so that rounding in the summed
// frame steps does not cost an extra frame: a wait due at 1.0 ends when the clock reads 0.9999999.
constexpr double kTimeEpsilon = 1e-6;

// Finds one described operation by name.
class OpFinder final : public NullVisitor {
public:
    explicit OpFinder(std::string_view name) : name_(name) {}
    void visitOp(std::string_view name, const OpInfo& op) override {
        // The first operation of that name wins; later ones with the same name are passed over.
        if (!found && name == name_) {
            found = true;
            info = op;
        }
    }
    bool found = false;
    OpInfo info;

private:
    // A view, so the caller's string must outlive the finder. findOp uses it for a single Describe
    // call.
    std::string_view name_;
};

// Points references that name an object of the copied tree at its copy.
class RemapVisitor final : public NullVisitor {
public:
    explicit RemapVisitor(const std::unordered_map<uint32_t, ObjectId>& map) : map_(map) {}
    void visitRef(std::string_view, RefBase& r, const RefKind&, const FieldInfo&) override {
        if (!r.id.valid()) return;
        auto it = map_.find(r.id.index);
        // The map is keyed by slot index alone, so a stale handle could match by accident: with
        // {5, generation 2} held and slot 5 now at generation 3, the index is found but the handle
        // does not resolve and is left as it is. Only the object id changes; the component slot is
        // kept, as Instantiate clones components in the source's order.
        if (it != map_.end() && resolveObject(r.id)) r.id = it->second;
    }

private:
    const std::unordered_map<uint32_t, ObjectId>& map_;
};
}  // namespace

World& world() {
    assert(g_current && "no current world");
    return *g_current;
}

World* World::current() {
    return g_current;
}
void World::makeCurrent() {
    setCurrent(this);
}

// The table is the world's own member, so pointing at it reads nothing of a world that may be gone.
void World::setCurrent(World* w) {
    g_current = w;
    detail::currentSlots = w ? &w->slotTable_ : &detail::kNoSlots;
    HierarchyChanged();
}

// Worlds nest: a new one becomes current at once and remembers the one it displaced, for its
// destructor to put back.
World::World() : previous_(g_current) {
    setCurrent(this);
}

World::~World() {
    // Routine frames go before the objects, because their locals may refer to components.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // The world that was current on entry, which need not be this one. It is restored at the end,
    // unless it is this world; then the one displaced at construction takes over.
    World* self = g_current;
    setCurrent(this);  // components' destructors may resolve handles
    slots_.clear();
    slotsMoved();
    setCurrent((self == this) ? previous_ : self);
}

// ---------------------------------------------------------------- objects

GameObject* World::resolve(ObjectId id) const {
    // A handle resolves only while its generation equals the slot's. When slot 7 is freed at
    // generation 3 it moves to 4, so {7, 3} gives nullptr even after the slot holds a new object.
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return (s.generation == id.generation) ? s.obj.get() : nullptr;
}

GameObject* World::get(ObjectId id) const {
    return resolve(id);
}

// Takes the most recently freed slot if there is one, else grows the table. The object is not live
// yet: its components get no creation step until awakePending or Instantiate sets live_ and wakes
// it.
GameObject& World::createObject(std::string name, GameObject* parent, bool asTemplate) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        slotsMoved();
    }
    Slot& s = slots_[index];
    s.obj.reset(new GameObject());
    GameObject& o = *s.obj;
    o.name = std::move(name);
    o.id_ = ObjectId{index, s.generation};
    o.seq_ = nextSeq_++;
    o.serial_ = nextSerial_++;
    // A child of a template is a template too, whatever asTemplate says.
    o.template_ = asTemplate || (parent && parent->isTemplate());
    // Must follow the setting of id_, which setParent stores in the parent's child list.
    if (parent) setParent(o, parent);
    order_.push_back(o.id_);
    if (!o.template_) pendingAwake_.push_back(o.id_);
    return o;
}

// Appends the child at the end of the new parent's list, so setting the same parent again moves it
// last. A null parent makes it a root.
void World::setParent(GameObject& child, GameObject* parent) {
    if (GameObject* old = resolve(child.parent_)) {
        auto& v = old->children_;
        v.erase(std::remove(v.begin(), v.end(), child.id_), v.end());
    }
    child.parent_ = parent ? parent->id_ : ObjectId{};
    if (parent) parent->children_.push_back(child.id_);
    HierarchyChanged();
}

void World::componentAdded(GameObject& obj, Component& c) {
    c.seq_ = nextSeq_++;
    // Read once and kept; a later setOrder does not reach components already added.
    c.execOrder_ = ClassRegistry::instance().orderOf(c.className());
    if (c.wantsUpdate() && !obj.isTemplate()) {
        UpdateList& list = updatesForWrite();
        // The position lets freeTree blank the entry without a search. The entry is appended
        // regardless of execution order, and the dirty flag has the next runUpdates sort the list.
        c.updatePos_ = static_cast<int32_t>(list.size());
        list.push_back({&c, c.selfRef()});
        updateDirty_ = true;
    }
    // A component added at run time to a live, active object starts its life at once.
    if (obj.live_ && !obj.isTemplate() && obj.activeInHierarchy()) {
        // Set before the callback, so that a wake triggered from inside OnCreate does not run it a
        // second time. The enable flag below works the same way.
        c.created_ = true;
        c.OnCreate();
        if (c.enabled_ && !c.enabledCalled_) {
            c.enabledCalled_ = true;
            c.OnEnable();
        }
        pendingStart_.push_back(c.selfRef());
    }
}

// Lower execution order first, ties by the order of adding. As seq_ differs between components,
// equal pointers end up side by side, which runStarts needs to drop duplicates.
void World::sortByOrder(std::vector<Component*>& cs) const {
    std::stable_sort(cs.begin(), cs.end(), [](const Component* a, const Component* b) {
        if (a->execOrder_ != b->execOrder_) return a->execOrder_ < b->execOrder_;
        return a->seq_ < b->seq_;
    });
}

// Parents come before their children. Instantiate relies on this to find a parent's copy, and
// freeTree walks the list backwards to free children first.
void World::collectTree(GameObject& obj, std::vector<GameObject*>& out) {
    out.push_back(&obj);
    for (ObjectId cid : obj.children_)
        if (GameObject* c = resolve(cid)) collectTree(*c, out);
}

// Creation then enable steps for every active component of `objs` that has not had them.
void World::wakeObjects(const std::vector<GameObject*>& objs) {
    std::vector<RefBase>& pendingStart = pendingStart_;
    std::vector<Component*> create, enable;
    for (GameObject* o : objs) {
        if (!o->activeInHierarchy() || o->isTemplate()) continue;
        for (const auto& c : o->components()) {
            if (!c) continue;
            create.push_back(c.get());
        }
    }
    sortByOrder(create);
    for (Component* c : create) {
        GameObject& o = c->gameObject();
        if (!o.activeInHierarchy() || o.isDestroyed()) continue;
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
        }
    }
    for (Component* c : create) {
        GameObject& o = c->gameObject();
        if (!o.activeInHierarchy() || o.isDestroyed()) continue;
        if (c->enabled_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
        // Queued even if the component is disabled; runStarts decides. The same component may be
        // queued twice, and runStarts removes the repeat.
        if (!c->started_) pendingStart.push_back(c->selfRef());
    }
}

void World::awakePending() {
    std::vector<GameObject*> objs;
    std::vector<ObjectId> ids;
    // Swapped out first: objects that callbacks make with createObject collect in the emptied list
    // and wait for the next call.
    ids.swap(pendingAwake_);
    for (ObjectId id : ids) {
        GameObject* o = resolve(id);
        if (!o || o->isTemplate()) continue;
        // The whole batch becomes live before any callback runs, so a component added to one of
        // these objects meanwhile starts its life through componentAdded.
        o->live_ = true;
        objs.push_back(o);
    }
    wakeObjects(objs);
}

// wasActive is the effective state before the change. Switching a child on under an inactive
// parent goes from false to false and does nothing. Objects that are not live yet are left to
// awakePending.
void World::activationChanged(GameObject& obj, bool wasActive) {
    bool now = obj.activeInHierarchy();
    if (wasActive == now || !obj.live_ || obj.isTemplate()) return;
    if (now)
        enableTree(obj);
    else
        disableTree(obj);
}

void World::enableTree(GameObject& obj) {
    std::vector<GameObject*> objs;
    collectTree(obj, objs);
    wakeObjects(objs);
}

void World::disableTree(GameObject& obj) {
    std::vector<GameObject*> objs;
    collectTree(obj, objs);
    std::vector<Component*> cs;
    for (GameObject* o : objs)
        for (const auto& c : o->components()) cs.push_back(c.get());
    sortByOrder(cs);
    for (Component* c : cs) {
        // Routines stop for all components of the tree, also for those that never had OnEnable.
        stopRoutines(*c);
        // Checked at each component, since an earlier OnDisable may have switched the object back
        // on. Clearing the flag lets the next wake call OnEnable again.
        if (c->enabledCalled_ && !c->gameObject().activeInHierarchy()) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
}

GameObject& World::Instantiate(const GameObject& original) {
    return Instantiate(original, original.transform().localPosition, original.transform().localRotation);
}

GameObject& World::Instantiate(const GameObject& original, const glm::vec3& position) {
    return Instantiate(original, position, original.transform().localRotation);
}

// Copies the tree, repoints its inner references, then wakes all copies together. The root copy
// gets no parent even if the original has one, so position and rotation are relative to the world.
// Copies of a template are ordinary objects.
GameObject& World::Instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation) {
    std::vector<GameObject*> source;
    collectTree(const_cast<GameObject&>(original), source);

    std::unordered_map<uint32_t, ObjectId> map;
    std::vector<GameObject*> copies;
    for (GameObject* src : source) {
        GameObject* parentCopy = nullptr;
        if (src != &original) {
            auto it = map.find(src->parent_.index);
            parentCopy = it != map.end() ? resolve(it->second) : nullptr;
        }
        // Only the root's name is marked: "Bolt" becomes "Bolt(Clone)", and its children keep
        // their names.
        GameObject& copy =
            createObject(src == &original ? src->name + "(Clone)" : src->name, parentCopy, false);
        pendingAwake_.pop_back();  // woken below, not by the next scene load
        copy.active_ = src->active_;
        HierarchyChanged();
        copy.transform_.localPosition = src->transform_.localPosition;
        copy.transform_.localRotation = src->transform_.localRotation;
        copy.transform_.localScale = src->transform_.localScale;
        for (const auto& c : src->components_) copy.addComponentRaw(c->cloneComponent());
        map[src->id_.index] = copy.id_;
        copies.push_back(&copy);
    }
    // Waits until the whole tree is copied, since a reference may name an object that comes later
    // in it.
    RemapVisitor remap(map);
    for (GameObject* c : copies)
        for (const auto& comp : c->components_) comp->Describe(remap);

    GameObject& root = *copies.front();
    root.transform_.localPosition = position;
    root.transform_.localRotation = rotation;
    for (GameObject* c : copies) c->live_ = true;
    wakeObjects(copies);
    return root;
}

// A delayed destroy does not mark the object, so an immediate one can still overtake it;
// endOfFrame then drops the entry, whose id no longer resolves. The delay is game time: asked for
// at 10.0 with delay 2.5 it falls due at 12.5, and time scale 0 holds it off.
void World::Destroy(GameObject& obj, float delay) {
    if (obj.destroyPending_) return;
    if (delay > 0.0f) {
        delayedDestroy_.push_back({obj.id_, time_.time + delay});
        return;
    }
    obj.destroyPending_ = true;
    pendingDestroy_.push_back(obj.id_);
}

void World::DontDestroyOnLoad(GameObject& obj) {
    GameObject* root = &obj;
    while (GameObject* p = root->parent()) root = p;
    // The mark goes on the root because buildScene looks at roots only; the whole tree survives
    // with it.
    root->dontDestroy_ = true;
}

std::vector<GameObject*> World::objects(bool includeTemplates) const {
    std::vector<GameObject*> out;
    for (ObjectId id : order_) {
        GameObject* o = resolve(id);
        if (!o || (!includeTemplates && o->isTemplate())) continue;
        out.push_back(o);
    }
    return out;
}

// The first match in creation order. Inactive objects count, and so do those whose destroy is
// requested but not yet carried out.
GameObject* World::findByName(std::string_view name, bool includeTemplates) const {
    for (ObjectId id : order_) {
        GameObject* o = resolve(id);
        if (o && o->name == name && (includeTemplates || !o->isTemplate())) return o;
    }
    return nullptr;
}

// ---------------------------------------------------------------- destroys and scene loads

void World::freeTree(GameObject& obj) {
    std::vector<GameObject*> objs;
    collectTree(obj, objs);
    // Systems are told while the whole tree still exists.
    for (GameObject* o : objs) {
        for (System* s : systems_) s->onObjectDestroyed(*o);
    }
    for (GameObject* o : objs)
        for (const auto& c : o->components_) {
            if (c->updatePos_ < 0) continue;
            UpdateList& list = updatesForWrite();
            size_t pos = static_cast<size_t>(c->updatePos_);
            if (pos >= list.size() || list[pos].component != c.get()) {  // listed by another world
                pos = std::find_if(list.begin(), list.end(),
                                   [&](const UpdateEntry& e) { return e.component == c.get(); }) -
                      list.begin();
                if (pos == list.size()) continue;
            }
            // Blanked rather than erased, so the positions stored in other components stay right.
            // If a walk holds the list, updatesForWrite has made a copy and the walk still sees
            // the old pointer; runUpdates notices that through freed_.
            list[pos].component = nullptr;
            c->updatePos_ = -1;
            ++updateHoles_;
        }
    if (GameObject* p = resolve(obj.parent_)) {
        auto& v = p->children_;
        v.erase(std::remove(v.begin(), v.end(), obj.id_), v.end());
    }
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
        GameObject* o = *it;
        Slot& s = slots_[o->id_.index];
        // Read before the reset, which deletes the object that o points at.
        uint32_t index = o->id_.index;
        s.obj.reset();
        // Makes old handles fail to resolve once the slot is used again.
        ++s.generation;
        freeSlots_.push_back(index);
        ++staleInOrder_;
    }
    ++freed_;
    HierarchyChanged();  // handles to the freed objects no longer resolve
}

void World::flushDestroys() {
    // Callbacks may request more destroys. Those land in the emptied list and form the next batch,
    // until none are left.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(pendingDestroy_);
        std::vector<GameObject*> roots;
        for (ObjectId id : batch) {
            GameObject* o = resolve(id);
            if (!o) continue;
            // A child whose ancestor goes in the same batch is freed with it.
            bool underPending = false;
            for (GameObject* p = o->parent(); p; p = p->parent())
                if (p->destroyPending_) underPending = true;
            if (!underPending) roots.push_back(o);
        }
        std::vector<GameObject*> all;
        for (GameObject* r : roots) collectTree(*r, all);
        std::vector<Component*> cs;
        for (GameObject* o : all) {
            // Marks the children as well, so a Destroy on one of them from a callback returns
            // early and does not queue it.
            o->destroyPending_ = true;
            for (const auto& c : o->components()) cs.push_back(c.get());
        }
        sortByOrder(cs);
        // All OnDisable calls come first, then all OnDestroy calls, then the freeing, so a
        // callback can still reach the other objects of its batch.
        for (Component* c : cs) {
            stopRoutines(*c);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
        for (Component* c : cs)
            if (c->created_) c->OnDestroy();
        for (GameObject* r : roots) freeTree(*r);
    }
    sweepRoutines();
    // With 65 stale ids among 120 the list is packed, as 130 > 120; among 200 it is left alone.
    if (staleInOrder_ > 64 && staleInOrder_ * 2 > order_.size()) compactOrder();
}

// Shifts the entries of order_, so no loop over it may be under way. The loops in this file finish
// before they call flushDestroys.
void World::compactOrder() {
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !resolve(id); }),
                 order_.end());
    staleInOrder_ = 0;
}

void World::buildScene(int index) {
    // Everything that does not survive goes first: disable, destroy, free.
    for (ObjectId id : order_) {
        GameObject* o = resolve(id);
        // Children are skipped because they go, or stay, with their root.
        if (!o || o->parent() || o->dontDestroy_) continue;
        if (!o->destroyPending_) {
            o->destroyPending_ = true;
            pendingDestroy_.push_back(o->id_);
        }
    }
    flushDestroys();
    // Entries that belong to surviving objects are kept, here and for the delayed calls below.
    delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                         [this](const DelayedDestroy& d) { return !resolve(d.id); }),
                          delayedDestroy_.end());
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(),
                       [](const InvokeEntry& e) { return !resolveComponent(e.owner.id, e.owner.slot); }),
        invokes_.end());
    if (sceneBuilder_) sceneBuilder_(*this, index);
    awakePending();
    flushDestroys();  // copies of survivors remove themselves during their creation step
    ++sceneLoads_;
}

// Unlike buildScene, takes the roots marked by DontDestroyOnLoad too.
void World::destroyAll() {
    for (ObjectId id : order_) {
        GameObject* o = resolve(id);
        if (!o || o->parent() || o->destroyPending_) continue;
        o->destroyPending_ = true;
        pendingDestroy_.push_back(o->id_);
    }
    flushDestroys();
}

void World::loadSceneNow(int index) {
    // Cleared before the build: a load requested earlier is dropped, while one requested during
    // the build stays for the end of the frame.
    pendingScene_ = -1;
    buildScene(index);
}

void World::endOfFrame() {
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        if (time_.time + kTimeEpsilon >= it->due) {
            // Without a delay, Destroy only appends to pendingDestroy_, so the iterator stays
            // valid and the flush below frees the object in this same frame.
            if (GameObject* o = resolve(it->id)) Destroy(*o);
            it = delayedDestroy_.erase(it);
        } else {
            ++it;
        }
    }
    flushDestroys();
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        buildScene(index);
    }
}

// ---------------------------------------------------------------- frame

void World::step(double realDt) {
    time_.unscaledDeltaTime = static_cast<float>(realDt);
    time_.deltaTime = static_cast<float>(realDt * time_.timeScale);
    time_.time += realDt * time_.timeScale;
    time_.unscaledTime += realDt;
    ++time_.frameCount;

    for (System* s : *systemsSnapshot()) s->onPhase(Phase::Input, *this);
    runStarts();
    if (!afterStarts_.empty()) {
        // Moved out first, so a function that one of these adds waits for the next frame.
        auto fns = std::move(afterStarts_);
        afterStarts_.clear();
        for (auto& f : fns) f();
    }
    for (System* s : *systemsSnapshot()) s->onPhase(Phase::Physics, *this);
    runUpdates();
    for (System* s : *systemsSnapshot()) s->onPhase(Phase::Late, *this);
    runRoutines();
    runInvokes();
    for (System* s : *systemsSnapshot()) s->onPhase(Phase::EndOfFrame, *this);
    endOfFrame();
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    std::vector<RefBase> refs;
    // Components queued by an OnStart below go into the emptied list and start in the next frame.
    refs.swap(pendingStart_);
    std::vector<Component*> cs;
    for (const RefBase& r : refs) {
        Component* c = resolveComponent(r.id, r.slot);
        if (c && !c->started_) cs.push_back(c);
    }
    sortByOrder(cs);
    cs.erase(std::unique(cs.begin(), cs.end()), cs.end());
    for (Component* c : cs) {
        // Asked again for each one, because an earlier OnStart may have disabled, destroyed or
        // already started it.
        if (c->started_ || !c->isActiveAndEnabled() || c->gameObject().isDestroyed()) continue;
        c->started_ = true;
        c->OnStart();
    }
}

// Copies the list if a walk in runUpdates also holds it, so a walk never sees its entries move.
World::UpdateList& World::updatesForWrite() {
    if (updates_.use_count() > 1) updates_ = std::make_shared<UpdateList>(*updates_);
    return *updates_;
}

void World::sortUpdates() {
    std::vector<Component*> cs;
    for (const UpdateEntry& e : *updates_)
        if (e.component) cs.push_back(e.component);
    sortByOrder(cs);
    // Builds a new list instead of sorting in place, since an outer walk may still hold the old
    // one.
    auto list = std::make_shared<UpdateList>();
    list->reserve(cs.size());
    for (Component* c : cs) {
        c->updatePos_ = static_cast<int32_t>(list->size());
        list->push_back({c, c->selfRef()});
    }
    updates_ = std::move(list);
    updateHoles_ = 0;
    updateDirty_ = false;
}

void World::runUpdates() {
    // Holes are passed over until they are a quarter of the list: packing renumbers every entry.
    if (updateDirty_ || (updateHoles_ > 16 && updateHoles_ * 4 > updates_->size())) sortUpdates();
    // Holds the list for the whole walk. Components added meanwhile are first seen in the next
    // walk.
    const std::shared_ptr<const UpdateList> walk = updates_;
    const uint64_t freedBefore = freed_;
    for (const UpdateEntry& e : *walk) {
        Component* c = e.component;
        if (!c) continue;
        // While nothing has been freed the raw pointer is good and the look-up is spared. After
        // that, c is only compared, not followed, until the handle confirms it.
        if (freed_ != freedBefore && componentIn(e.ref) != c) continue;  // freed by a nested step
        // An object whose destroy was requested this frame still runs it; it goes at the end of the frame.
        if (!c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy()) continue;
        c->OnUpdate();
    }
}

// ---------------------------------------------------------------- routines and delayed calls

void World::startRoutine(Component& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    if (!owner.gameObject().activeInHierarchy() || owner.gameObject().isDestroyed()) {
        h.destroy();  // an inactive object cannot run routines
        return;
    }
    // Linked before it first runs: its first segment may already stop its owner's routines.
    const uint32_t index = static_cast<uint32_t>(routines_.size());
    RoutineEntry e;
    e.owner = owner.selfRef();
    e.handle = h;
    e.nextOfOwner = owner.routineWorld_ == this ? owner.routineHead_ : kNoRoutine;
    routines_.push_back(e);
    owner.routineWorld_ = this;
    owner.routineHead_ = index;
    // Holds back sweepRoutines while the routine is on the call stack, so its frame is not
    // destroyed under it and index stays right. The entry is looked up by index afterwards because
    // routines_ may have grown.
    ++running_;
    h.resume();
    --running_;
    if (routines_[index].stopped) {
        // stopped by its own first segment
    } else if (h.done()) {
        markStopped(index);
    } else {
        noteWait(routines_[index]);
    }
    sweepRoutines();
}

// Only marks; sweepRoutines destroys the frame later, as the routine may be the one now running.
// Callers check `stopped` first, so an index is listed once.
void World::markStopped(size_t index) {
    routines_[index].stopped = true;
    stoppedRoutines_.push_back(static_cast<uint32_t>(index));
    routinesStopped_ = true;
}

void World::stopRoutines(Component& owner) {
    const RefBase self = owner.selfRef();
    if (owner.routineWorld_ == this) {
        for (uint32_t i = owner.routineHead_; i != kNoRoutine; i = routines_[i].nextOfOwner) {
            assert(i < routines_.size() && routines_[i].owner == self);
            if (!routines_[i].stopped) markStopped(i);
        }
        // Every entry of the chain is stopped now and goes at the next compaction.
        owner.routineHead_ = kNoRoutine;
    } else if (owner.routineWorld_) {
        // Its newest routine was started while another world was current: look through them all.
        for (size_t i = 0; i < routines_.size(); ++i)
            if (routines_[i].owner == self && !routines_[i].stopped) markStopped(i);
    }
    sweepRoutines();
}

void World::sweepRoutines() {
    // Does nothing while a routine runs or the routine phase walks the list; runRoutines and
    // startRoutine call it again when they are done.
    if (!routinesStopped_ || running_ > 0 || inRoutinePhase_) return;
    routinesStopped_ = false;
    // Destroyed in the order they run (a routine's locals end with its frame), each once.
    std::sort(stoppedRoutines_.begin(), stoppedRoutines_.end());
    for (uint32_t i : stoppedRoutines_) {
        RoutineEntry& e = routines_[i];
        if (!e.handle) continue;
        e.handle.destroy();
        e.handle = {};
        ++deadRoutines_;
    }
    stoppedRoutines_.clear();
    // The holes are passed over until they are most of the list: compacting renumbers every entry.
    if (deadRoutines_ > 32 && deadRoutines_ * 2 > routines_.size()) compactRoutines();
}

// Looks in this world's own slots, whichever world is current.
Component* World::componentIn(const RefBase& r) const {
    GameObject* o = resolve(r.id);
    if (!o || r.slot < 0 || static_cast<size_t>(r.slot) >= o->components_.size()) return nullptr;
    return o->components_[r.slot].get();
}

void World::compactRoutines() {
    // Owners still there lose their chains (some owners' entries are all going), then the kept entries are
    // chained again, newest first. An entry whose owner is gone was stopped before the owner was freed.
    for (const RoutineEntry& e : routines_)
        if (Component* c = componentIn(e.owner); c && c->routineWorld_ == this) c->routineHead_ = kNoRoutine;
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.handle; }),
        routines_.end());
    deadRoutines_ = 0;
    // Walking upwards and linking each entry at the head leaves the newest first: entries 2 and 5
    // of one owner become 5, then 2.
    for (uint32_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        Component* c = componentIn(e.owner);
        if (!c) {
            e.nextOfOwner = kNoRoutine;
            continue;
        }
        e.nextOfOwner = c->routineWorld_ == this ? c->routineHead_ : kNoRoutine;
        c->routineWorld_ = this;
        c->routineHead_ = i;
    }
}

// Turns the wait into a clock and a due value, so runRoutines can test any kind with one
// comparison.
void World::noteWait(RoutineEntry& e) {
    const RoutineWait& w = e.handle.promise().wait;
    e.kind = w.kind;
    switch (w.kind) {
        case WaitKind::GameSeconds:
            e.clock = kGameClock, e.due = w.until;
            break;
        case WaitKind::RealSeconds:
            e.clock = kRealClock, e.due = w.until;
            break;
        case WaitKind::Frames:
            e.clock = kFrameClock, e.due = static_cast<double>(w.frame);
            break;
        default:
            // No wait, or a condition: the infinite clock is past due value 0, so the entry is
            // looked at in each routine phase.
            e.clock = kAlwaysDue, e.due = 0;
            break;
    }
}

void World::readClocks(double (&now)[kClocks]) const {
    now[kGameClock] = time_.time + kTimeEpsilon;
    now[kRealClock] = time_.unscaledTime + kTimeEpsilon;
    now[kFrameClock] = static_cast<double>(time_.frameCount);  // exact: frame counts stay far below 2^53
    now[kAlwaysDue] = std::numeric_limits<double>::infinity();
}

bool World::conditionHolds(const RoutineEntry& e) const {
    // A condition wait without a predicate counts as met.
    const RoutineWait& w = e.handle.promise().wait;
    return !w.predicate || w.predicate();
}

void World::runRoutines() {
    inRoutinePhase_ = true;
    size_t count = routines_.size();  // routines started during this phase already ran to their first wait
    double now[kClocks];
    readClocks(now);
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].stopped) continue;
        // A wait on the clock or the frame count is a comparison: the many routines still waiting skip the
        // owner's look-up. A condition is only asked while its owner is there.
        if (!(now[routines_[i].clock] >= routines_[i].due)) continue;
        const WaitKind kind = routines_[i].kind;
        Component* c = resolveComponent(routines_[i].owner.id, routines_[i].owner.slot);
        // An inactive owner ends the routine for good; it does not resume when the object is
        // switched on again.
        if (!c || !c->gameObject().activeInHierarchy()) {
            markStopped(i);
            continue;
        }
        if (kind == WaitKind::Until && !conditionHolds(routines_[i])) continue;
        Routine::Handle h = routines_[i].handle;
        // Cleared so that the old wait cannot be read again by noteWait after the resume.
        h.promise().wait = RoutineWait{};
        ++running_;
        h.resume();
        --running_;
        if (routines_[i].stopped) {
            // it stopped its owner's routines, itself among them
        } else if (h.done()) {
            markStopped(i);
        } else {
            noteWait(routines_[i]);
        }
        readClocks(now);  // a routine may have run a whole frame
    }
    inRoutinePhase_ = false;
    sweepRoutines();
}

// Keeps the operation's name, which is looked up only when the call falls due. The delay is game
// time.
void World::invoke(Component& owner, std::string_view op, float delay) {
    invokes_.push_back({owner.selfRef(), std::string(op), time_.time + delay});
}

void World::cancelInvokes(Component& owner) {
    RefBase self = owner.selfRef();
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const InvokeEntry& e) { return e.owner == self; }),
                   invokes_.end());
}

void World::runInvokes() {
    // Due entries are taken out before any call, since a called operation may itself invoke or
    // cancel. Cancelling no longer reaches an entry taken out here, and a new one waits for a
    // later pass. Calls run in the order they were requested, not by due time.
    std::vector<InvokeEntry> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (time_.time + kTimeEpsilon >= it->due) {
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& e : due)
        if (Component* c = resolveComponent(e.owner.id, e.owner.slot)) callOp(*c, e.op);
}

std::optional<OpInfo> World::findOp(Component& c, std::string_view op) {
    OpFinder finder(op);
    c.Describe(finder);
    if (!finder.found) return std::nullopt;
    return finder.info;
}

// Returns false if the component describes no operation of that name.
bool World::callOp(Component& c, std::string_view op, const OpArg& arg) {
    auto info = findOp(c, op);
    if (!info) return false;
    info->invoke(c, arg);
    return true;
}

// ---------------------------------------------------------------- app events

template <class Fn>
static void forEachActive(World& w, Fn fn) {
    std::vector<Component*> cs;
    for (GameObject* o : w.objects())
        if (o->activeInHierarchy() && !o->isDestroyed())
            for (const auto& c : o->components())
                if (c->isActiveAndEnabled()) cs.push_back(c.get());
    std::stable_sort(cs.begin(), cs.end(), [](const Component* a, const Component* b) {
        return ClassRegistry::instance().orderOf(a->className()) <
               ClassRegistry::instance().orderOf(b->className());
    });
    std::vector<RefBase> refs;
    for (Component* c : cs) refs.push_back(c->selfRef());
    for (const RefBase& r : refs)
        if (Component* c = resolveComponent(r.id, r.slot)) fn(*c);
}

void World::sendAppPause(bool paused) {
    forEachActive(*this, [&](Component& c) { c.OnAppPause(paused); });
}
void World::sendAppFocus(bool focused) {
    forEachActive(*this, [&](Component& c) { c.OnAppFocus(focused); });
}
void World::sendAppQuit() {
    forEachActive(*this, [&](Component& c) { c.OnAppQuit(); });
}

void World::removeSystem(System* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
    // Drops the cached list, so the next systemsSnapshot builds one without s.
    systemsNow_.reset();
}

std::shared_ptr<const std::vector<System*>> World::systemsSnapshot() {
    if (!systemsNow_) systemsNow_ = std::make_shared<const std::vector<System*>>(systems_);
    return systemsNow_;
}

}  // namespace lh
