#include "scene/scene_dump.h"

#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace lh {

using nlohmann::json;

namespace {

// Handles resolve through the current world; a dump of another world borrows the role meanwhile.
class CurrentWorld {
public:
    explicit CurrentWorld(const World& w) : previous_(World::current()), world_(const_cast<World&>(w)) {
        world_.makeCurrent();
    }
    ~CurrentWorld() {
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
    for (; o; o = o->parent())
        if (o->isDestroyed()) return true;
    return false;
}

json vecJson(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(FloatJson(v[i]));
    return a;
}

double roundToMicroseconds(double seconds) { return std::round(seconds * 1e6) / 1e6; }

class PathIndex {
public:
    explicit PathIndex(const World& world) {
        for (bool templates : {false, true})
            for (auto& p : ObjectPaths(world, templates)) paths_[p.object] = {std::move(p.path), templates};
    }
    // nullptr when the object has no path (gone).
    const std::pair<std::string, bool>* of(const GameObject* o) const {
        auto it = paths_.find(o);
        return it == paths_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<const GameObject*, std::pair<std::string, bool>> paths_;
};

json fieldsOf(Component& c, const PathIndex& paths, bool inlineRefs);

// Writes described fields as JSON: into an object by name, or (for a list element) as one value.
class DumpVisitor final : public Visitor {
public:
    DumpVisitor(json& out, const PathIndex& paths, bool inlineRefs, bool element = false)
        : out_(out), paths_(paths), inlineRefs_(inlineRefs), element_(element) {}

    void visit(std::string_view name, bool& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, int& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, float& v, const FieldInfo&) override { put(name, FloatJson(v)); }
    void visit(std::string_view name, double& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, std::string& v, const FieldInfo&) override { put(name, v); }
    void visit(std::string_view name, glm::vec3& v, const FieldInfo&) override { put(name, vecJson(&v.x, 3)); }
    void visit(std::string_view name, glm::vec4& v, const FieldInfo&) override { put(name, vecJson(&v.x, 4)); }
    void visit(std::string_view name, OpArg& v, const FieldInfo&) override {
        json j;
        if (const int* i = std::get_if<int>(&v)) j = *i;
        else if (const float* f = std::get_if<float>(&v)) j = FloatJson(*f);
        else if (const bool* b = std::get_if<bool>(&v)) j = *b;
        else if (const std::string* s = std::get_if<std::string>(&v)) j = *s;
        put(name, j);
    }
    void visitRef(std::string_view name, RefBase& r, const RefKind& kind, const FieldInfo&) override {
        put(name, refJson(r, kind));
    }
    void visitList(std::string_view name, ListView& list, const FieldInfo&) override {
        json a = json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            json e;
            DumpVisitor v(e, paths_, inlineRefs_, true);
            list.visitElement(i, v);
            a.push_back(std::move(e));
        }
        put(name, std::move(a));
    }
    void visitRecord(std::string_view name, RecordView& record, const FieldInfo&) override {
        json o = json::object();
        DumpVisitor v(o, paths_, inlineRefs_);
        record.describe(v);
        put(name, std::move(o));
    }

private:
    void put(std::string_view name, json value) {
        if (element_) out_ = std::move(value);
        else out_[std::string(name)] = std::move(value);
    }

    // {"ref": path, "active": ..} plus, one level deep, the state of what it names.
    json refJson(const RefBase& r, const RefKind& kind) const {
        GameObject* o = resolveObject(r.id);
        if (!o || gone(o)) return nullptr;
        Component* c = nullptr;
        if (kind.className) {
            c = resolveComponent(r.id, r.slot);
            if (!c) return nullptr;
        }
        json j = json::object();
        if (inlineRefs_) {
            if (c) {
                j = fieldsOf(*c, paths_, false);
            } else {
                std::map<std::string, int> seen;
                for (const auto& comp : o->components()) {
                    std::string cls = comp->className();
                    int n = ++seen[cls];
                    j[n == 1 ? cls : cls + "#" + std::to_string(n)] = fieldsOf(*comp, paths_, false);
                }
            }
        }
        const auto* path = paths_.of(o);
        j["ref"] = path ? path->first : o->name;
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
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

json FloatJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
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
        if (o->isTemplate() != templates || gone(o)) continue;
        const std::string& r = rawPath(o, rawPath);
        int n = ++uses[r];
        out.push_back({n == 1 ? r : r + "#" + std::to_string(n), o});
    }
    return out;
}

GameObject* FindObjectByPath(const World& world, std::string_view path, bool templates) {
    for (const auto& p : ObjectPaths(world, templates))
        if (p.path == path) return p.object;
    return nullptr;
}

DumpContext DumpContext::FromWorld(const World& world) {
    DumpContext c;
    c.frame = world.time().frameCount;
    c.gameTime = world.time().time;
    c.realTime = world.time().unscaledTime;
    c.timeScale = world.time().timeScale;
    return c;
}

json DumpComponent(const World& world, Component& component) {
    CurrentWorld current(world);
    PathIndex paths(world);
    return fieldsOf(component, paths, true);
}

json DumpState(const World& world, const DumpContext& ctx) {
    CurrentWorld current(world);
    const ClassRegistry& classes = ctx.classes ? *ctx.classes : ClassRegistry::instance();
    PathIndex paths(world);

    json out = json::object();
    out["frame"] = ctx.frame;
    out["gameTime"] = roundToMicroseconds(ctx.gameTime);
    out["realTime"] = roundToMicroseconds(ctx.realTime);
    out["timeScale"] = FloatJson(ctx.timeScale);
    out["clock"] = ctx.clock;

    json store = json::object();
    for (const auto& e : ctx.store) store[e.key] = storeValueJson(e.value);
    out["store"] = std::move(store);

    json statics = json::object();
    for (const ClassInfo& info : classes.all()) {
        if (!info.describeStatics) continue;
        json fields = json::object();
        DumpVisitor v(fields, paths, true);
        info.describeStatics(v);
        for (auto& [key, value] : fields.items()) statics[info.name + "." + key] = value;
    }
    out["statics"] = std::move(statics);

    std::map<std::string, int> counts;
    std::map<std::string, json> all;
    for (const ClassInfo& info : classes.all()) {
        counts[info.name] = 0;
        all[info.name] = json::array();
    }
    json objects = json::object();
    for (const ObjectPath& p : ObjectPaths(world)) {
        GameObject* o = p.object;
        glm::vec3 pos = o->transform().position();
        json entry = {{"active", o->activeSelf()},
                      {"activeInHierarchy", o->activeInHierarchy()},
                      {"position", vecJson(&pos.x, 3)}};
        bool live = o->activeInHierarchy();
        std::map<std::string, int> seen;
        for (const auto& comp : o->components()) {
            std::string cls = comp->className();
            json fields = fieldsOf(*comp, paths, true);
            int n = ++seen[cls];
            entry[n == 1 ? cls : cls + "#" + std::to_string(n)] = fields;
            all.try_emplace(cls, json::array()).first->second.push_back(std::move(fields));
            counts[cls] += live ? 1 : 0;
        }
        objects[p.path] = std::move(entry);
    }
    json single = json::object();
    json allJson = json::object();
    for (auto& [cls, list] : all) {
        if (list.size() == 1) single[cls] = list[0];
        allJson[cls] = std::move(list);
    }
    out["counts"] = counts;
    out["single"] = std::move(single);
    out["all"] = std::move(allJson);
    out["objects"] = std::move(objects);

    out["platform"] = ctx.platform;
    out["analytics"] = ctx.analytics.is_null() ? json::array() : ctx.analytics;
    out["log"] = ctx.log;
    return out;
}

}  // namespace lh
