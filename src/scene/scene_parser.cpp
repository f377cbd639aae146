// The walk over a scene file: its keys, objects, paths, transforms and components, and the references
// its fields name; each component's fields are read by scene_fields.cpp once every path is known.
#include <algorithm>

#include "scene/scene_load.h"

namespace lh {

using nlohmann::json;
using namespace load;

namespace {

// Turns a parsed JSON tree into object definitions in two passes that share the parser's state.
// The first descends through the scene objects and then the templates, recording each one's path
// and index and queueing its components as unfilled prototypes. The second works through that
// queue, by which time every path is known, so a field may name an object that comes later in the
// file. The first failure is kept in error_, and the loops and callers test failed() to stop the
// walk.
const std::vector<std::string> kObjectKeys = {"name", "active", "transform", "components", "children"};
const std::vector<std::string> kComponentKeys = {"class", "enabled", "fields"};
const std::vector<std::string> kTransformKeys = {"position", "rotation", "scale"};
const std::vector<std::string> kRootKeys = {"format", "objects", "templates"};
constexpr int kFormat = 1;

}  // namespace

SceneParser::SceneParser(const ParseOptions& o)
    : classes_(o.classes ? *o.classes : ClassRegistry::instance()) {}

std::string SceneParser::classCheck(const Component& proto) const {
    const LoadCheck* check = classes_.loadCheckOf(proto.className());
    return check ? (*check)(proto) : std::string();
}

// Stops at the first unknown key. nlohmann::json keeps an object's keys sorted, so with two
// unknown ones the error names the first in sort order, not the first in the file.
bool SceneParser::checkKeys(const json& obj, const std::string& ptr, const std::vector<std::string>& keys,
                            const char* what) {
    for (const auto& [key, value] : obj.items()) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        fail(childPointer(ptr, key),
             "unknown key '" + key + "' of " + what + "; its keys: " + joinNames(keys));
        return false;
    }
    return true;
}

// pending_ points into `root`, so the tree must stay in place and unchanged until this returns.
// Run it once per parser: objects, path counts and the first error all carry over.
std::optional<LoadError> SceneParser::run(const json& root) {
    if (!root.is_object()) {
        fail("", "expected the scene: an object with \"objects\" and \"templates\", got " + describe(root));
        return error_;
    }
    if (!checkKeys(root, "", kRootKeys, "the scene")) return error_;
    if (auto it = root.find("format"); it != root.end()) {
        int f = 0;
        // The format may be left out. When given it must be an integer: toInt refuses 1.0 as well
        // as "1".
        if (!toInt(*it, f) || f != kFormat) {
            fail("/format", "unsupported format " + describe(*it) + "; this build reads format " +
                                std::to_string(kFormat));
            return error_;
        }
    }
    auto objects = root.find("objects");
    if (objects == root.end()) {
        fail("/objects", "missing required value: expected an array of objects");
        return error_;
    }
    // Scene objects go first whichever key the file puts first, so a template's index is higher
    // than any scene object's.
    for (const char* key : {"objects", "templates"}) {
        auto it = root.find(key);
        if (it == root.end()) continue;
        std::string ptr = childPointer("", key);
        if (!it->is_array()) {
            fail(ptr, "expected an array of objects, got " + describe(*it));
            return error_;
        }
        bool isTemplate = std::string_view(key) == "templates";
        for (size_t i = 0; i < it->size() && !failed(); ++i)
            collect((*it)[i], childPointer(ptr, i), -1, isTemplate);
    }
    for (size_t i = 0; i < pending_.size() && !failed(); ++i) readFields(pending_[i]);
    return error_;
}

// Adds one object and, by recursion, everything below it. The object is pushed before its children
// are read, which puts a parent ahead of them and gives them its index.
void SceneParser::collect(const json& node, const std::string& ptr, int parent, bool isTemplate) {
    if (!node.is_object()) return fail(ptr, "expected an object, got " + describe(node));
    if (!checkKeys(node, ptr, kObjectKeys, "an object")) return;
    auto nameIt = node.find("name");
    if (nameIt == node.end())
        return fail(childPointer(ptr, "name"), "missing required value: expected the object's name");
    if (!nameIt->is_string() || nameIt->get<std::string>().empty())
        return fail(childPointer(ptr, "name"), "expected a non-empty text, got " + describe(*nameIt));
    std::string name = nameIt->get<std::string>();
    // Were '#' allowed, an object named "Panel#2" could claim the path of the second of two
    // siblings named "Panel"; a '/' would blur one name with a parent and child.
    if (name.find_first_of("/#") != std::string::npos)
        return fail(childPointer(ptr, "name"),
                    "'" + name + "': an object name may not hold '/' or '#', which paths use");

    ObjectDef def;
    def.name = name;
    def.parent = parent;
    def.isTemplate = isTemplate;
    if (auto it = node.find("active"); it != node.end()) {
        if (!it->is_boolean())
            return fail(childPointer(ptr, "active"), "expected true or false, got " + describe(*it));
        def.active = it->get<bool>();
    }
    if (auto it = node.find("transform"); it != node.end()) {
        readTransform(*it, childPointer(ptr, "transform"), def);
        if (failed()) return;
    }
    // A path names the object by the names from its root; the n-th object on the same path gets "#n".
    std::string raw = parent >= 0 ? rawPaths_[parent] + "/" + name : name;
    // Each object adds its whole path, not just its name, so a chain costs about the square of its
    // depth: three nested names of 100 bytes add 100 + 201 + 302 = 603.
    pathBytes_ += raw.size();
    if (pathBytes_ > kSceneMaxPathBytes)
        return fail(childPointer(ptr, "name"), "the paths of the scene's objects add up to more than " +
                                                   std::to_string(kSceneMaxPathBytes >> 20) +
                                                   " MiB: too many long names nested too deep");
    int& uses = pathUses_[isTemplate ? 1 : 0][raw];
    def.path = ++uses == 1 ? raw : raw + "#" + std::to_string(uses);

    // Stays good through the recursion, where a reference into objects_ would not: pushing the
    // children may reallocate the vector.
    int index = static_cast<int>(file_.objects_.size());
    // Must come before the push below, which moves def and its path away.
    file_.paths_[isTemplate ? 1 : 0].emplace(def.path, index);
    file_.objects_.push_back(std::move(def));
    // Kept without the "#n", and in step with objects_ so that one index serves both. Children
    // build on it: an Icon under the second Canvas/Panel has the raw path Canvas/Panel/Icon, and
    // becomes Canvas/Panel/Icon#2 if the first Panel has one Icon too, not Canvas/Panel#2/Icon.
    rawPaths_.push_back(raw);

    if (auto it = node.find("components"); it != node.end()) {
        readComponents(*it, childPointer(ptr, "components"), index);
        if (failed()) return;
    }
    if (auto it = node.find("children"); it != node.end()) {
        std::string cptr = childPointer(ptr, "children");
        if (!it->is_array()) return fail(cptr, "expected an array of objects, got " + describe(*it));
        for (size_t i = 0; i < it->size() && !failed(); ++i)
            collect((*it)[i], childPointer(cptr, i), index, isTemplate);
    }
}

// Fills only what the file gives: an absent key leaves ObjectDef's default, so an empty object is
// the identity transform.
void SceneParser::readTransform(const json& t, const std::string& ptr, ObjectDef& def) {
    if (!t.is_object())
        return fail(ptr, "expected an object with position, rotation and scale, got " + describe(t));
    if (!checkKeys(t, ptr, kTransformKeys, "a transform")) return;
    if (auto it = t.find("position"); it != t.end() && !toVec(*it, &def.position.x, 3))
        return fail(childPointer(ptr, "position"), "expected an array of 3 numbers, got " + describe(*it));
    if (auto it = t.find("scale"); it != t.end() && !toVec(*it, &def.scale.x, 3))
        return fail(childPointer(ptr, "scale"), "expected an array of 3 numbers, got " + describe(*it));
    auto it = t.find("rotation");
    if (it == t.end()) return;
    std::string rptr = childPointer(ptr, "rotation");
    const char* expected =
        "expected euler degrees [x, y, z] or a quaternion {\"x\", \"y\", \"z\", \"w\"}, got ";
    if (it->is_array()) {
        glm::vec3 e;
        if (!toVec(*it, &e.x, 3)) return fail(rptr, expected + describe(*it));
        // Roll about z, then pitch about x, then yaw about y, all about the parent's axes.
        def.rotation = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) *
                       glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
                       glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
        return;
    }
    if (!it->is_object() || it->size() != 4) return fail(rptr, expected + describe(*it));
    float q[4];
    const char* names[4] = {"w", "x", "y", "z"};
    for (int i = 0; i < 4; ++i) {
        auto c = it->find(names[i]);
        if (c == it->end() || !toFloat(*c, q[i])) return fail(rptr, expected + describe(*it));
    }
    glm::quat quat(q[0], q[1], q[2], q[3]);
    float len = glm::length(quat);
    if (!(len > 1e-6f)) return fail(rptr, "a rotation quaternion may not be zero");
    // The file need not give unit length: w 2 with x, y and z 0 has length 2 and is stored as w 1.
    def.rotation = quat / len;
}

// Creates the prototypes but reads none of their fields, which may refer to objects not collected
// yet.
void SceneParser::readComponents(const json& list, const std::string& ptr, int object) {
    if (!list.is_array()) return fail(ptr, "expected an array of components, got " + describe(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string cptr = childPointer(ptr, i);
        if (!c.is_object())
            return fail(cptr, "expected a component {\"class\", \"fields\"}, got " + describe(c));
        if (!checkKeys(c, cptr, kComponentKeys, "a component")) return;
        auto cls = c.find("class");
        if (cls == c.end())
            return fail(childPointer(cptr, "class"),
                        "missing required value: expected a component class name");
        if (!cls->is_string())
            return fail(childPointer(cptr, "class"), "expected a class name, got " + describe(*cls));
        const ClassInfo* info = classes_.find(cls->get<std::string>());
        if (!info || !info->create)
            return fail(childPointer(cptr, "class"),
                        "unknown component class '" + cls->get<std::string>() + "'");
        std::unique_ptr<Component> proto = info->create();
        if (auto en = c.find("enabled"); en != c.end()) {
            if (!en->is_boolean())
                return fail(childPointer(cptr, "enabled"), "expected true or false, got " + describe(*en));
            proto->SetEnabled(en->get<bool>());
        }
        const json* fields = nullptr;
        if (auto f = c.find("fields"); f != c.end()) {
            if (!f->is_object())
                return fail(childPointer(cptr, "fields"),
                            "expected an object of field values, got " + describe(*f));
            fields = &*f;
        }
        auto& comps = file_.objects_[object].components;
        pending_.push_back({object, comps.size(), fields, cptr});
        comps.push_back(std::move(proto));
    }
}

void SceneParser::readFields(const Pending& p) {
    // A component without "fields" is read as one with an empty object, so whatever
    // ReadComponentFields asks of absent fields holds for it too.
    static const json kNoFields = json::object();
    Component& proto = *file_.objects_[p.object].components[p.slot];
    ReadComponentFields(*this, p.fields ? *p.fields : kNoFields, childPointer(p.pointer, "fields"), proto);
    if (failed()) return;
    // Reached only when the fields were read without error, so the check does not see a
    // half-filled prototype. Its error points at the component, not at one field.
    std::string problem = classCheck(proto);
    if (!problem.empty()) fail(p.pointer, std::string(proto.className()) + ": " + problem);
}

// Needs every object and component collected, so it belongs to the second pass. A null fails here
// like any other wrong kind, so the caller must deal with it first. `out` is written only on
// success.
int SceneParser::resolveRef(const json& j, const std::string& ptr, const RefKind& kind, RefBase& out) {
    std::string path;
    bool isTemplate = false;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
        path = j["template"].get<std::string>();
        isTemplate = true;
    } else {
        fail(ptr, "expected a reference: an object path, {\"template\": path} or null; got " + describe(j));
        return -1;
    }
    int index = file_.find(path, isTemplate);
    if (index < 0) {
        std::string d = std::string("no ") + (isTemplate ? "template" : "object") + " at path '" + path + "'";
        if (!isTemplate && file_.find(path, true) >= 0)
            d += " (a template: write {\"template\": \"" + path + "\"})";
        if (isTemplate && file_.find(path, false) >= 0)
            d += " (a scene object: write its path as a plain text)";
        fail(ptr, d);
        return -1;
    }
    int slot = -1;
    if (kind.className) {
        const auto& comps = file_.objects_[index].components;
        // The first match in file order wins. `accepts` may see prototypes whose fields are still
        // unread, since components are filled one after another; without it the class name must
        // match exactly.
        for (size_t s = 0; s < comps.size() && slot < 0; ++s) {
            bool ok = kind.accepts ? kind.accepts(comps[s].get())
                                   : std::string_view(comps[s]->className()) == kind.className;
            if (ok) slot = static_cast<int>(s);
        }
        if (slot < 0) {
            fail(ptr, "'" + path + "' has no " + kind.className + " component, which this field needs");
            return -1;
        }
    }
    // The id holds an index into objects_, not a live handle: the third object collected is index
    // 2. A slot of -1 means that the kind asked for no component.
    out.id = ObjectId{static_cast<uint32_t>(index), kFileRefGeneration};
    out.slot = slot;
    return index;
}

}  // namespace lh
