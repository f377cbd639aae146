/*
 * Turns a world and a dump context into JSON, either whole or for a single path. Components
 * describe their fields to DumpVisitor, which writes them by name and expands references one level
 * deep, while PathIndex supplies the object paths that those references show. DumpState assembles
 * every section; DumpAt parses the path first, builds just the needed part where it can, and walks
 * the remaining steps inside it. Handles resolve through the current world, so the entry points
 * that describe components make the dumped world current before they start. The path caches are
 * filled once per dump, so the world must not change while one is running.
 */
#include "scene/scene_dump.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace lh {

using json = DumpJson;

namespace {

// Handles resolve through the current world; a dump of another world borrows the role meanwhile.
class CurrentWorld {
public:
    // makeCurrent is not const, hence the cast. The previous world is remembered before the
    // switch, which depends on the member order: previous_ is initialised first.
    explicit CurrentWorld(const World& w) : previous_(World::current()), world_(const_cast<World&>(w)) {
        world_.makeCurrent();
    }
    ~CurrentWorld() {
        // If no world was current before, the dumped one stays current.
        if (previous_ && previous_ != &world_) previous_->makeCurrent();
    }
    CurrentWorld(const CurrentWorld&) = delete;
    CurrentWorld& operator=(const CurrentWorld&) = delete;

private:
    World* previous_;
    World& world_;
};

// Destroyed, or below an object that is: gone for every reader of the dump.
bool gone(const GameObject* o) {
    // The walk starts at the object itself and goes up to the root. A null pointer counts as not
    // gone.
    for (; o; o = o->parent())
        if (o->isDestroyed()) return true;
    return false;
}

// Reads n floats that lie one after another, which is why callers can pass the address of a glm
// vector's x. A component that is not finite becomes null in its place, so the array keeps its
// length.
json vecJson(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(FloatJson(v[i]));
    return a;
}

double roundToMicroseconds(double seconds) {
    // Removes the noise of summed frame times: 0.30000000000000004 becomes 0.3.
    return std::round(seconds * 1e6) / 1e6;
}

// Object paths worked out on demand, for the few objects a query touches: an object's path needs only the
// objects of the same name before it. The same numbering as ObjectPaths.
class PathIndex {
public:
    explicit PathIndex(const World& world) : world_(world) {}

    // {path, is a template}; nullptr when the object has no path (gone).
    const std::pair<std::string, bool>* of(const GameObject* o) const {
        // The pointer handed out stays valid while more paths are added, because unordered_map
        // does not move its elements when it grows.
        auto it = paths_.find(o);
        if (it != paths_.end()) return &it->second;
        if (gone(o)) return nullptr;
        const bool templates = o->isTemplate();
        const std::string& raw = rawPath(o);
        // Counts the objects with the same raw path up to and including this one. With three
        // objects at "Canvas/Row", the second gets n = 2 and the path "Canvas/Row#2", while the
        // first stays "Canvas/Row". Templates and scene objects are numbered separately.
        int n = 0;
        for (const GameObject* same : named(o->name, templates)) {
            if (rawPath(same) == raw) ++n;
            if (same == o) break;
        }
        return &paths_.emplace(o, std::pair{n == 1 ? raw : raw + "#" + std::to_string(n), templates})
                    .first->second;
    }

    // The object at `path` ("A/B", "A/B#2"), or nullptr.
    GameObject* find(std::string_view path, bool templates) const {
        // A "#n" at the end numbers a repeated path; a name may hold '#' too, so both readings are tried.
        auto tryPath = [&](std::string_view raw, int n) -> GameObject* {
            // The last segment selects the candidates by name, and the full raw path then decides,
            // so only objects sharing that name have their paths worked out.
            size_t slash = raw.rfind('/');
            std::string_view name = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
            int seen = 0;
            for (GameObject* o : named(std::string(name), templates))
                if (rawPath(o) == raw && ++seen == n) return o;
            return nullptr;
        };
        // The literal reading comes first, so "Row#2" finds an object really named "Row#2" before
        // the second "Row".
        if (GameObject* o = tryPath(path, 1)) return o;
        size_t hash = path.rfind('#');
        if (hash == std::string_view::npos || hash + 1 == path.size()) return nullptr;
        int n = 0;
        auto [end, ec] = std::from_chars(path.data() + hash + 1, path.data() + path.size(), n);
        // The whole tail must be a number, and at least 2, because the first object of a path is
        // written without a suffix. "Row#1" and "Row#2x" therefore find nothing by number.
        if (ec != std::errc() || end != path.data() + path.size() || n < 2) return nullptr;
        if (path.substr(hash + 1)[0] == '0') return nullptr;  // "#02" is no number the dump writes
        return tryPath(path.substr(0, hash), n);
    }

    // Takes the paths of a full listing, so a whole dump works them out once.
    void prime(const std::vector<ObjectPath>& list, bool templates) {
        // emplace leaves paths that are already known as they are. The list must come from
        // ObjectPaths with the same `templates` value, since that flag is stored beside each path.
        for (const ObjectPath& p : list) paths_.emplace(p.object, std::pair{p.path, templates});
    }

private:
    // Live objects of that name, in creation order.
    const std::vector<GameObject*>& named(const std::string& name, bool templates) const {
        // Built on first use from one pass over the world, with scene objects in slot 0 and
        // templates in slot 1. Objects created or renamed later are not seen.
        if (!indexed_) {
            for (GameObject* o : world_.objects(true))
                if (!gone(o)) byName_[o->isTemplate() ? 1 : 0][o->name].push_back(o);
            indexed_ = true;
        }
        static const std::vector<GameObject*> kNone;
        const auto& names = byName_[templates ? 1 : 0];
        auto it = names.find(name);
        return it == names.end() ? kNone : it->second;
    }
    // Joins the names from the root down, without any "#n", and caches every ancestor on the way.
    // `of` holds the returned reference across further calls, which works because the map's
    // elements do not move when it grows.
    const std::string& rawPath(const GameObject* o) const {
        auto it = raw_.find(o);
        if (it != raw_.end()) return it->second;
        const GameObject* p = o->parent();
        std::string path = p ? rawPath(p) + "/" + o->name : o->name;
        return raw_.emplace(o, std::move(path)).first->second;
    }

    const World& world_;
    // The caches are mutable so that const lookups can fill them.
    mutable bool indexed_ = false;
    mutable std::unordered_map<std::string, std::vector<GameObject*>> byName_[2];
    mutable std::unordered_map<const GameObject*, std::string> raw_;
    mutable std::unordered_map<const GameObject*, std::pair<std::string, bool>> paths_;
};

json fieldsOf(Component& c, const PathIndex& paths, bool inlineRefs);

// Writes described fields as JSON: into an object by name, or (for a list element) as one value.
class DumpVisitor final : public Visitor {
public:
    DumpVisitor(json& out, const PathIndex& paths, bool inlineRefs, bool element = false)
        : out_(out), paths_(paths), inlineRefs_(inlineRefs), element_(element) {}

    void visit(std::string_view name, bool& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, int& v, const FieldInfo&) override { put(name, v); }
    // Goes through FloatJson so that the short decimal form is written instead of the widened
    // double.
    void visit(std::string_view name, float& v, const FieldInfo&) override { put(name, FloatJson(v)); }
    void visit(std::string_view name, double& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, std::string& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, glm::vec3& v, const FieldInfo&) override {
        put(name, vecJson(&v.x, 3));
    }
    void visit(std::string_view name, glm::vec4& v, const FieldInfo&) override {
        put(name, vecJson(&v.x, 4));
    }
    void visit(std::string_view name, OpArg& v, const FieldInfo&) override {
        // An argument that matches none of the types below leaves j as null.
        json j;
        if (const int* i = std::get_if<int>(&v))
            j = *i;
        else if (const float* f = std::get_if<float>(&v))
            j = FloatJson(*f);
        else if (const bool* b = std::get_if<bool>(&v))
            j = *b;
        else if (const std::string* s = std::get_if<std::string>(&v))
            j = *s;
        put(name, j);
    }
    void visitRef(std::string_view name, RefBase& r, const RefKind& kind, const FieldInfo&) override {
        put(name, refJson(r, kind));
    }
    void visitList(std::string_view name, ListView& list, const FieldInfo&) override {
        json a = json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            json e;
            // Each element gets its own visitor in element mode, where the value replaces `e` as a
            // whole and the name is ignored. Without it a list of numbers would become a list of
            // objects.
            DumpVisitor v(e, paths_, inlineRefs_, true);
            list.visitElement(i, v);
            a.push_back(std::move(e));
        }
        put(name, std::move(a));
    }
    void visitRecord(std::string_view name, RecordView& record, const FieldInfo&) override {
        json o = json::object();
        // The inner visitor writes by name even when the record is itself a list element; the
        // finished object then goes through this visitor's own put.
        DumpVisitor v(o, paths_, inlineRefs_);
        record.describe(v);
        put(name, std::move(o));
    }

private:
    void put(std::string_view name, json value) {
        if (element_)
            out_ = std::move(value);
        else
            out_[std::string(name)] = std::move(value);
    }

    // {"ref": path, "active": ..} plus, one level deep, the state of what it names.
    json refJson(const RefBase& r, const RefKind& kind) const {
        GameObject* o = resolveObject(r.id);
        // A reference reads as null when its object cannot be resolved, is destroyed or lies below
        // a destroyed one. A component reference also needs its component to be found.
        if (!o || gone(o)) return nullptr;
        Component* c = nullptr;
        if (kind.className) {
            c = resolveComponent(r.id, r.slot);
            if (!c) return nullptr;
        }
        json j = json::object();
        // The nested fields are written with inlineRefs false, so their references show only path
        // and state. This ends cycles: if A refers to B and B back to A, the dump of A contains
        // B's fields but not A's again.
        if (inlineRefs_) {
            if (c) {
                j = fieldsOf(*c, paths_, false);
            } else {
                std::map<std::string, int> seen;
                for (const auto& comp : o->components()) {
                    std::string cls = comp->className();
                    // Repeated classes on one object are numbered like paths: the first is
                    // "Image", the second "Image#2".
                    int n = ++seen[cls];
                    j[n == 1 ? cls : cls + "#" + std::to_string(n)] = fieldsOf(*comp, paths_, false);
                }
            }
        }
        const auto* path = paths_.of(o);
        // These keys are set after the inlined fields, so a component field with the same name,
        // such as "active", is replaced by the reference's own value.
        j["ref"] = path ? path->first : o->name;
        j["refId"] = o->serial();
        if (path && path->second) j["template"] = true;
        j["active"] = o->activeSelf();
        j["activeInHierarchy"] = o->activeInHierarchy();
        if (c) j["enabled"] = c->enabled();
        return j;
    }

    json& out_;
    const PathIndex& paths_;
    bool inlineRefs_;
    bool element_;
};

// Describe takes the fields by non-const reference, so the component cannot be const here,
// although DumpVisitor only reads the values.
json fieldsOf(Component& c, const PathIndex& paths, bool inlineRefs) {
    json out = json::object();
    DumpVisitor v(out, paths, inlineRefs);
    c.Describe(v);
    return out;
}

json storeValueJson(const StoreValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return FloatJson(*f);
    return std::get<std::string>(v);
}

}  // namespace

std::string FloatText(float value) {
    // to_chars writes the shortest text that reads back as the same float, which fits easily in 64
    // characters. It adds no terminating zero, so the string is built from the returned end
    // pointer.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

json FloatJson(float value) {
    // JSON has no number for infinity or NaN.
    if (!std::isfinite(value)) return nullptr;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // A direct cast would turn 0.1f into 0.10000000149011612. Reading the shortest float text back
    // as a double gives 0.1, so the dump compares equal to the literal 0.1.
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

std::vector<ObjectPath> ObjectPaths(const World& world, bool templates) {
    std::vector<ObjectPath> out;
    std::unordered_map<const GameObject*, std::string> raw;
    std::unordered_map<std::string, int> uses;
    // A parent may have been created after its child (re-parenting), so raw paths are built on demand.
    auto rawPath = [&raw](const GameObject* o, auto& self) -> const std::string& {
        auto it = raw.find(o);
        if (it != raw.end()) return it->second;
        GameObject* p = o->parent();
        std::string path = p ? self(p, self) + "/" + o->name : o->name;
        return raw.emplace(o, std::move(path)).first->second;
    };
    for (GameObject* o : world.objects(templates)) {
        // With `templates` set, the filter keeps templates only. Gone objects are skipped before
        // counting, so they use up no number.
        if (o->isTemplate() != templates || gone(o)) continue;
        const std::string& r = rawPath(o, rawPath);
        // Numbers are given in the order in which the world lists its objects. PathIndex::of
        // counts the same way, and both must change together or references would name other
        // objects than the listing does.
        int n = ++uses[r];
        out.push_back({n == 1 ? r : r + "#" + std::to_string(n), o});
    }
    return out;
}

GameObject* FindObjectByPath(const World& world, std::string_view path, bool templates) {
    // "#12" looks up the object with serial 12, the number the dump shows as "id" and "refId". If
    // the rest is not entirely a number, as in "#a", the text is treated as an ordinary path.
    if (path.size() > 1 && path[0] == '#') {
        long long serial = 0;
        auto [end, ec] = std::from_chars(path.data() + 1, path.data() + path.size(), serial);
        if (ec == std::errc() && end == path.data() + path.size()) {
            for (GameObject* o : world.objects(templates))
                if (o->serial() == serial) return o->isTemplate() == templates && !gone(o) ? o : nullptr;
            return nullptr;
        }
    }
    for (const auto& p : ObjectPaths(world, templates))
        if (p.path == path) return p.object;
    return nullptr;
}

// Fills in the time values only; the other parts of the context are left at their defaults.
DumpContext DumpContext::FromWorld(const World& world) {
    DumpContext c;
    c.frame = world.time().frameCount;
    c.gameTime = world.time().time;
    c.realTime = world.time().unscaledTime;
    c.timeScale = world.time().timeScale;
    return c;
}

json DumpComponent(const World& world, Component& component) {
    // Must exist before fieldsOf runs, because references inside the component resolve through the
    // current world.
    CurrentWorld current(world);
    PathIndex paths(world);
    return fieldsOf(component, paths, true);
}

namespace {

// The parts of the dump, each buildable alone; DumpState and DumpAt both use them, so a value read
// through a path is the value the whole dump shows.
class DumpParts {
public:
    // The context is kept by reference and must outlive this object. Without a class registry of
    // its own, the global one is used.
    DumpParts(const World& world, const DumpContext& ctx)
        : world_(world),
          ctx_(ctx),
          classes_(ctx.classes ? *ctx.classes : ClassRegistry::instance()),
          paths_(world) {}

    // frame, gameTime, realTime, timeScale, clock, store, platform, analytics, log; nullopt for another key.
    std::optional<json> context(std::string_view key) const {
        if (key == "frame") return json(ctx_.frame);
        if (key == "gameTime") return json(roundToMicroseconds(ctx_.gameTime));
        if (key == "realTime") return json(roundToMicroseconds(ctx_.realTime));
        if (key == "timeScale") return FloatJson(ctx_.timeScale);
        if (key == "clock") return json(ctx_.clock);
        if (key == "store") {
            // A sorted map gives the keys a fixed order, whatever the order of the store. If a key
            // occurs twice, the later entry wins.
            std::map<std::string, json> sorted;
            for (const auto& e : ctx_.store) sorted[e.key] = storeValueJson(e.value);
            return json(sorted);
        }
        if (key == "platform") return ctx_.platform;
        if (key == "analytics") return analytics();
        if (key == "log") return json(ctx_.log);
        return std::nullopt;
    }

    // The events as reported, each with "keys": its parameters' names in the order they were reported, so a
    // play can check the order (comparisons of records never look at it).
    json analytics() const {
        json out = json::array();
        if (!ctx_.analytics.is_array()) return out;
        for (const json& e : ctx_.analytics) {
            // Works on a copy, since "keys" is added to the event and the context must stay as it
            // was.
            json event = e;
            if (event.is_object() && event.contains("params") && event["params"].is_object()) {
                json keys = json::array();
                for (auto it = event["params"].begin(); it != event["params"].end(); ++it)
                    keys.push_back(it.key());
                event["keys"] = std::move(keys);
            }
            out.push_back(std::move(event));
        }
        return out;
    }

    // Class-wide fields of one class, as "Class.field"; appended to `out`.
    void staticsOf(const ClassInfo& info, json& out) const {
        if (!info.describeStatics) return;
        json fields = json::object();
        DumpVisitor v(fields, paths_, true);
        info.describeStatics(v);
        for (auto& [key, value] : fields.items()) out[info.name + "." + key] = value;
    }
    json statics() const {
        json out = json::object();
        for (const ClassInfo& info : classes_.all()) staticsOf(info, out);
        return out;
    }

    // Instances of `cls` in scene order: those on objects active in the hierarchy, and all of them.
    std::pair<int, int> countOf(std::string_view cls) const {
        // `every` includes instances on inactive objects; `live` leaves them out.
        int live = 0, every = 0;
        for (GameObject* o : sceneObjects())
            for (const auto& comp : o->components())
                if (cls == comp->className()) {
                    ++every;
                    live += o->activeInHierarchy() ? 1 : 0;
                }
        return {live, every};
    }
    std::vector<Component*> componentsOf(std::string_view cls) const {
        // The pointers are not owned and last only as long as the components.
        std::vector<Component*> out;
        for (GameObject* o : sceneObjects())
            for (const auto& comp : o->components())
                if (cls == comp->className()) out.push_back(comp.get());
        return out;
    }
    json fields(Component& c) const { return fieldsOf(c, paths_, true); }
    // Live scene objects in creation order, as ObjectPaths lists them, without their paths.
    std::vector<GameObject*> sceneObjects() const {
        std::vector<GameObject*> out;
        for (GameObject* o : world_.objects())
            if (!o->isTemplate() && !gone(o)) out.push_back(o);
        return out;
    }
    bool registered(std::string_view cls) const {
        for (const ClassInfo& info : classes_.all())
            if (info.name == cls) return true;
        return false;
    }

    // The object's entry; with `only`, just that key of it (a component's fields are the costly part).
    json objectEntry(GameObject& o, const std::string* only = nullptr) const {
        glm::vec3 pos = o.transform().position();
        json entry = {{"id", o.serial()},
                      {"active", o.activeSelf()},
                      {"activeInHierarchy", o.activeInHierarchy()},
                      {"position", vecJson(&pos.x, 3)}};
        std::map<std::string, int> seen;
        for (const auto& comp : o.components()) {
            std::string cls = comp->className();
            // Counted before the `only` filter, so that "Image#2" still means the second Image
            // when the first is skipped.
            int n = ++seen[cls];
            std::string key = n == 1 ? cls : cls + "#" + std::to_string(n);
            if (only && key != *only) continue;
            entry[key] = fieldsOf(*comp, paths_, true);
        }
        return entry;
    }

    const World& world_;
    const DumpContext& ctx_;
    const ClassRegistry& classes_;
    PathIndex paths_;
};

}  // namespace

json DumpState(const World& world, const DumpContext& ctx) {
    CurrentWorld current(world);
    DumpParts parts(world, ctx);

    json out = json::object();
    // The JSON keeps insertion order, so the order of these steps is the order of the sections in
    // the dump. The dereference is valid because context knows each of these keys.
    for (const char* key : {"frame", "gameTime", "realTime", "timeScale", "clock", "store"})
        out[key] = *parts.context(key);
    out["statics"] = parts.statics();

    std::map<std::string, int> counts, countsAll;
    std::map<std::string, json> all;
    // Every registered class starts with a zero count and an empty list, so a class without
    // instances reads as 0 and not as null.
    for (const ClassInfo& info : parts.classes_.all()) {
        counts[info.name] = 0;
        countsAll[info.name] = 0;
        all[info.name] = json::array();
    }
    // Objects by path, in creation order. Paths are unique, so entries go straight to the end.
    json objects = json::object();
    // Adding through operator[] would search all earlier keys for each object, which grows with
    // the square of their number.
    auto& objectList = objects.get_ref<json::object_t&>();
    const std::vector<ObjectPath> sceneObjects = ObjectPaths(world);
    // Done before any entry is written, so references find their paths already worked out.
    parts.paths_.prime(sceneObjects, false);
    for (const ObjectPath& p : sceneObjects) {
        GameObject* o = p.object;
        json entry = parts.objectEntry(*o);
        bool live = o->activeInHierarchy();
        std::map<std::string, int> seen;
        for (const auto& comp : o->components()) {
            std::string cls = comp->className();
            int n = ++seen[cls];
            // try_emplace also makes a list for a class that is missing from the registry. The
            // fields are copied out of `entry` here, before `entry` is moved into the object list
            // below.
            all.try_emplace(cls, json::array())
                .first->second.push_back(entry[n == 1 ? cls : cls + "#" + std::to_string(n)]);
            counts[cls] += live ? 1 : 0;
            countsAll[cls] += 1;
        }
        objectList.emplace_back(p.path, std::move(entry));
    }
    json single = json::object();
    json allJson = json::object();
    for (auto& [cls, list] : all) {
        // A class appears in "single" only with exactly one instance, active or not. The copy must
        // be taken before the list is moved on the next line.
        if (list.size() == 1) single[cls] = list[0];
        allJson[cls] = std::move(list);
    }
    out["counts"] = counts;
    out["countsAll"] = countsAll;
    out["single"] = std::move(single);
    out["all"] = std::move(allJson);
    out["objects"] = std::move(objects);
    for (const char* key : {"platform", "analytics", "log"}) out[key] = *parts.context(key);
    return out;
}

std::string DumpSectionOf(std::string_view path) {
    ParsedPath p = ParsePath(path);
    // A bad path, the empty path and a path starting with an index all give "". For
    // `analytics[-1].name` the result is "analytics".
    if (!p.ok() || p.steps.empty() || p.steps[0].isIndex) return "";
    return p.steps[0].key;
}

// Gives the value at `path` while trying to build no more than it needs. `error` is written only
// for a syntax error; an unknown place gives null and leaves `error` alone.
json DumpAt(const World& world, const DumpContext& ctx, std::string_view path, std::string& error) {
    ParsedPath p = ParsePath(path);
    if (!p.ok()) {
        error = p.error;
        return nullptr;
    }
    CurrentWorld current(world);
    if (p.steps.empty()) return DumpState(world, ctx);
    const PathStep& head = p.steps[0];
    if (head.isIndex) return nullptr;
    DumpParts parts(world, ctx);
    // Returns a copy, because Walk points into a part that is usually a local about to be
    // destroyed. `from` is the number of steps the choice of that part has already used up.
    auto rest = [&p](const json& part, size_t from) { return *Walk(part, p.steps, from); };
    if (auto part = parts.context(head.key)) return rest(*part, 1);
    const bool named = p.steps.size() >= 2 && !p.steps[1].isIndex;
    // The conditional yields a temporary string, which this reference keeps alive to the end of
    // the function.
    const std::string& key = named ? p.steps[1].key : std::string();

    if (head.key == "statics") {
        if (!named) return rest(parts.statics(), 1);
        // "Class.field": the class is up to the first dot; only its statics are built.
        json one = json::object();
        for (const ClassInfo& info : parts.classes_.all())
            if (key.size() > info.name.size() && key.compare(0, info.name.size(), info.name) == 0 &&
                key[info.name.size()] == '.')
                parts.staticsOf(info, one);
        // The collected keys are still whole, such as "Spawn.isStop", so the walk starts at step 1
        // and not after it.
        return rest(one, 1);
    }
    if (head.key == "counts" || head.key == "countsAll") {
        const bool every = head.key == "countsAll";
        // Without a class name the whole section is needed, so it is taken from a full dump.
        if (!named) return rest(DumpState(world, ctx)[head.key], 1);
        // A registered class without instances goes on and reads as 0; an unknown one reads as
        // null, as in the whole dump.
        if (!parts.registered(key) && parts.countOf(key).second == 0) return nullptr;
        auto [live, all] = parts.countOf(key);
        return rest(json(every ? all : live), 2);
    }
    if (head.key == "single" || head.key == "all") {
        if (!named) return rest(DumpState(world, ctx)[head.key], 1);
        std::vector<Component*> found = parts.componentsOf(key);
        // With no instance or several, the answer is null, matching the class's absence from
        // "single" in the whole dump.
        if (head.key == "single") return found.size() == 1 ? rest(parts.fields(*found[0]), 2) : json(nullptr);
        if (found.empty() && !parts.registered(key)) return nullptr;
        if (p.steps.size() >= 3 && p.steps[2].isIndex) {  // all.X[N]: that instance only
            long long n = static_cast<long long>(found.size()), i = p.steps[2].index;
            // Valid indexes run from -n to n - 1. With three instances -1 becomes 2 and -3 becomes
            // 0; "[-0]" arrives as LLONG_MIN and names nothing.
            if (i == LLONG_MIN || i >= n || i < -n) return nullptr;
            return rest(parts.fields(*found[static_cast<size_t>(i >= 0 ? i : n + i)]), 3);
        }
        json list = json::array();
        for (Component* c : found) list.push_back(parts.fields(*c));
        return rest(list, 2);
    }
    if (head.key == "objects") {
        if (!named) return rest(DumpState(world, ctx)["objects"], 1);
        GameObject* o =
            key.size() > 1 && key[0] == '#' ? FindObjectByPath(world, key) : parts.paths_.find(key, false);
        if (!o) return nullptr;
        // If the next step names a key, only the component under that key has its fields written.
        // The walk still starts at step 2, because the entry holds that key.
        const bool oneKey = p.steps.size() >= 3 && !p.steps[2].isIndex;
        return rest(parts.objectEntry(*o, oneKey ? &p.steps[2].key : nullptr), 2);
    }
    return nullptr;
}

}  // namespace lh
