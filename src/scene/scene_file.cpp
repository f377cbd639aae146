#include "scene/scene_file.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace lh {

using nlohmann::json;

namespace {

// Live objects start at generation 1, so a handle with generation 0 never resolves: prototypes use it
// to name file objects by their index until Build points them at real ones.
constexpr uint32_t kFileRefGeneration = 0;

std::string escapePointer(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string childPointer(const std::string& ptr, std::string_view key) { return ptr + "/" + escapePointer(key); }
std::string childPointer(const std::string& ptr, size_t index) { return ptr + "/" + std::to_string(index); }

// A value as an error message shows it: short, with its kind.
std::string describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::string: {
        std::string s = v.get<std::string>();
        if (s.size() > 40) s = s.substr(0, 37) + "...";
        return "the text " + json(s).dump();
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return v.dump();
    case json::value_t::array: return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
    case json::value_t::object: return "an object";
    default: return v.type_name();
    }
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool toFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

bool toInt(const json& j, int& out) {
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    auto i = j.get<int64_t>();
    if (i < INT_MIN || i > INT_MAX) return false;
    out = static_cast<int>(i);
    return true;
}

bool toVec(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!toFloat(j[i], out[i])) return false;
    return true;
}

// Every described operation of a class, with the kind of argument it takes.
class OpCollector final : public NullVisitor {
public:
    void visitOp(std::string_view name, const OpInfo& op) override { ops.emplace(std::string(name), op.arg); }
    std::map<std::string, ArgKind, std::less<>> ops;
};

const char* argKindText(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer argument";
    case ArgKind::Float: return "a number argument";
    case ArgKind::Bool: return "a true or false argument";
    case ArgKind::String: return "a text argument";
    }
    return "";
}

bool argFits(ArgKind k, OpArg& arg) {
    switch (k) {
    case ArgKind::None: return std::holds_alternative<std::monostate>(arg);
    case ArgKind::Int: return std::holds_alternative<int>(arg);
    case ArgKind::Float:
        if (const int* i = std::get_if<int>(&arg)) arg = static_cast<float>(*i);
        return std::holds_alternative<float>(arg);
    case ArgKind::Bool: return std::holds_alternative<bool>(arg);
    case ArgKind::String: return std::holds_alternative<std::string>(arg);
    }
    return false;
}

const std::vector<std::string> kObjectKeys = {"name", "active", "transform", "components", "children"};
const std::vector<std::string> kComponentKeys = {"class", "enabled", "fields"};
const std::vector<std::string> kTransformKeys = {"position", "rotation", "scale"};
const std::vector<std::string> kRootKeys = {"format", "objects", "templates"};
constexpr int kFormat = 1;

}  // namespace

std::string LoadError::message() const {
    std::string out = source;
    if (!pointer.empty()) out += (out.empty() ? "" : ": ") + pointer;
    return out + (out.empty() ? "" : ": ") + detail;
}

class SceneParser {
public:
    // What a binding record read from the file said, for its check against the classes.
    struct BindingSeen {
        std::string* call = nullptr;
        bool callGiven = false;
        std::string callPtr;
        OpArg* arg = nullptr;
        const json* argJson = nullptr;
        std::string argPtr;
        int target = -1;
        std::string targetPtr;
    };

    explicit SceneParser(const ParseOptions& o)
        : classes_(o.classes ? *o.classes : ClassRegistry::instance()) {}

    std::optional<LoadError> run(const json& root);
    SceneFile take() { return std::move(file_); }

    bool failed() const { return error_.has_value(); }
    void fail(std::string pointer, std::string detail) {
        if (!error_) error_ = LoadError{"", std::move(pointer), std::move(detail)};
    }
    int resolveRef(const json& j, const std::string& ptr, const RefKind& kind, RefBase& out);
    void checkBinding(BindingSeen& b);

private:
    struct Pending {
        int object;
        size_t slot;
        const json* fields;
        std::string pointer;
    };

    bool checkKeys(const json& obj, const std::string& ptr, const std::vector<std::string>& keys, const char* what);
    void collect(const json& node, const std::string& ptr, int parent, bool isTemplate);
    void readTransform(const json& t, const std::string& ptr, ObjectDef& def);
    void readComponents(const json& list, const std::string& ptr, int object);
    void readFields(const Pending& p);
    const std::map<std::string, ArgKind, std::less<>>& opsOf(const ClassInfo& info);

    const ClassRegistry& classes_;
    SceneFile file_;
    std::vector<std::string> rawPaths_;
    std::map<std::string, int, std::less<>> pathUses_[2];
    std::vector<Pending> pending_;
    std::map<std::string, std::map<std::string, ArgKind, std::less<>>, std::less<>> ops_;
    std::optional<LoadError> error_;
};

namespace {

// Reads one component's (or record's, or list element's) described fields from the file into a prototype.
class FieldReader final : public Visitor {
public:
    FieldReader(SceneParser& p, const json& object, std::string pointer, std::string owner)
        : p_(p), json_(&object), pointer_(std::move(pointer)), owner_(std::move(owner)) {}
    static FieldReader element(SceneParser& p, const json& value, std::string pointer) {
        FieldReader r(p, value, std::move(pointer), "");
        r.element_ = true;
        return r;
    }

    // Every key of the file must name a field that was read.
    void finish() {
        if (p_.failed() || element_) return;
        for (const auto& [key, value] : json_->items()) {
            if (std::find(known_.begin(), known_.end(), key) != known_.end()) continue;
            std::string d = "unknown field '" + key + "'";
            if (!owner_.empty()) d += " of " + owner_;
            d += known_.empty() ? "; it has no fields" : "; its fields: " + joinNames(known_);
            p_.fail(childPointer(pointer_, key), d);
            return;
        }
    }

    bool looksLikeBinding() const { return binding_.call && binding_.arg; }

    void visit(std::string_view name, bool& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "true or false", ptr)) {
            if (j->is_boolean()) v = j->get<bool>();
            else p_.fail(ptr, "expected true or false, got " + describe(*j));
        }
    }
    void visit(std::string_view name, int& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "an integer", ptr))
            if (!toInt(*j, v)) p_.fail(ptr, "expected an integer (32-bit), got " + describe(*j));
    }
    void visit(std::string_view name, float& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "a number", ptr))
            if (!toFloat(*j, v)) p_.fail(ptr, "expected a number (32-bit float), got " + describe(*j));
    }
    void visit(std::string_view name, double& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "a number", ptr)) {
            if (j->is_number()) v = j->get<double>();
            else p_.fail(ptr, "expected a number, got " + describe(*j));
        }
    }
    void visit(std::string_view name, std::string& v, const FieldInfo& info) override {
        std::string ptr;
        const json* j = take(name, info, "a text", ptr);
        if (name == "call" && !element_) {
            binding_.call = &v;
            binding_.callPtr = ptr;
            binding_.callGiven = j != nullptr;
        }
        if (!j) return;
        if (j->is_string()) v = j->get<std::string>();
        else p_.fail(ptr, "expected a text, got " + describe(*j));
    }
    void visit(std::string_view name, glm::vec3& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "an array of 3 numbers", ptr)) {
            glm::vec3 out;
            if (toVec(*j, &out.x, 3)) v = out;
            else p_.fail(ptr, "expected an array of 3 numbers, got " + describe(*j));
        }
    }
    void visit(std::string_view name, glm::vec4& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "an array of 4 numbers", ptr)) {
            glm::vec4 out;
            if (toVec(*j, &out.x, 4)) v = out;
            else p_.fail(ptr, "expected an array of 4 numbers, got " + describe(*j));
        }
    }
    void visit(std::string_view name, OpArg& v, const FieldInfo& info) override {
        std::string ptr;
        const json* j = take(name, info, "a binding argument", ptr);
        if (name == "arg" && !element_) {
            binding_.arg = &v;
            binding_.argJson = j;
            binding_.argPtr = ptr;
        }
        if (!j) return;
        int i = 0;
        float f = 0;
        if (j->is_null()) v = std::monostate{};
        else if (j->is_boolean()) v = j->get<bool>();
        else if (j->is_string()) v = j->get<std::string>();
        else if ((j->is_number_integer() || j->is_number_unsigned()) && toInt(*j, i)) v = i;
        else if (j->is_number_float() && toFloat(*j, f)) v = f;
        else p_.fail(ptr, "expected a binding argument (an integer, a number, a text, true or false), got " + describe(*j));
    }
    void visitRef(std::string_view name, RefBase& v, const RefKind& kind, const FieldInfo& info) override {
        std::string ptr;
        std::string expected = kind.className ? std::string("a reference to an object with a ") + kind.className + " component"
                                              : std::string("a reference to an object");
        const json* j = take(name, info, expected.c_str(), ptr);
        if (!j) return;
        if (j->is_null()) {
            v.reset();
            return;
        }
        int index = p_.resolveRef(*j, ptr, kind, v);
        if (name == "target" && !kind.className && !element_) {
            binding_.target = index;
            binding_.targetPtr = ptr;
        }
    }
    void visitList(std::string_view name, ListView& list, const FieldInfo& info) override {
        std::string ptr;
        bool absent = false;
        const json* j = take(name, info, "an array", ptr, &absent);
        if (absent && info.minSize > 0) {
            p_.fail(ptr, "missing; needs at least " + std::to_string(info.minSize) + (info.minSize == 1 ? " entry" : " entries") +
                             noteOf(info));
            return;
        }
        if (!j) return;
        if (!j->is_array()) {
            p_.fail(ptr, "expected an array, got " + describe(*j));
            return;
        }
        if (j->size() < info.minSize) {
            p_.fail(ptr, "has " + std::to_string(j->size()) + (j->size() == 1 ? " entry" : " entries") + "; needs at least " +
                             std::to_string(info.minSize) + noteOf(info));
            return;
        }
        list.resize(j->size());
        for (size_t i = 0; i < j->size() && !p_.failed(); ++i) {
            FieldReader e = element(p_, (*j)[i], childPointer(ptr, i));
            list.visitElement(i, e);
        }
    }
    void visitRecord(std::string_view name, RecordView& record, const FieldInfo& info) override {
        std::string ptr;
        const json* j = take(name, info, "an object", ptr);
        if (!j) return;
        if (!j->is_object()) {
            p_.fail(ptr, "expected an object, got " + describe(*j));
            return;
        }
        FieldReader nested(p_, *j, ptr, "");
        record.describe(nested);
        nested.finish();
        if (!p_.failed() && nested.looksLikeBinding() && nested.binding_.callGiven) p_.checkBinding(nested.binding_);
    }

private:
    static std::string noteOf(const FieldInfo& info) {
        return info.note ? std::string(" (") + info.note + ")" : std::string();
    }

    // The file's value for a field, or nullptr when there is none to read (absent, runtime state, or
    // an earlier error). `ptr` receives the field's pointer either way.
    const json* take(std::string_view name, const FieldInfo& info, const char* expected, std::string& ptr,
                     bool* absent = nullptr) {
        if (element_) {
            ptr = pointer_;
            return p_.failed() ? nullptr : json_;
        }
        std::string key(name);
        ptr = childPointer(pointer_, key);
        if (p_.failed()) return nullptr;
        auto it = json_->find(key);
        if (info.hidden) {
            if (it != json_->end()) p_.fail(ptr, "'" + key + "' is runtime state; the scene file cannot set it");
            return nullptr;
        }
        known_.push_back(key);
        if (it == json_->end() || (info.required && it->is_null())) {
            if (info.required) p_.fail(ptr, std::string("missing required value: expected ") + expected);
            else if (absent) *absent = true;
            return nullptr;
        }
        return &*it;
    }

    SceneParser& p_;
    const json* json_;
    std::string pointer_;
    std::string owner_;
    bool element_ = false;
    std::vector<std::string> known_;
    SceneParser::BindingSeen binding_;
};

}  // namespace

// ---------------------------------------------------------------- parser

bool SceneParser::checkKeys(const json& obj, const std::string& ptr, const std::vector<std::string>& keys,
                            const char* what) {
    for (const auto& [key, value] : obj.items()) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        fail(childPointer(ptr, key), "unknown key '" + key + "' of " + what + "; its keys: " + joinNames(keys));
        return false;
    }
    return true;
}

std::optional<LoadError> SceneParser::run(const json& root) {
    if (!root.is_object()) {
        fail("", "expected the scene: an object with \"objects\" and \"templates\", got " + describe(root));
        return error_;
    }
    if (!checkKeys(root, "", kRootKeys, "the scene")) return error_;
    if (auto it = root.find("format"); it != root.end()) {
        int f = 0;
        if (!toInt(*it, f) || f != kFormat) {
            fail("/format", "unsupported format " + it->dump() + "; this build reads format " + std::to_string(kFormat));
            return error_;
        }
    }
    auto objects = root.find("objects");
    if (objects == root.end()) {
        fail("/objects", "missing required value: expected an array of objects");
        return error_;
    }
    for (const char* key : {"objects", "templates"}) {
        auto it = root.find(key);
        if (it == root.end()) continue;
        std::string ptr = childPointer("", key);
        if (!it->is_array()) {
            fail(ptr, "expected an array of objects, got " + describe(*it));
            return error_;
        }
        bool isTemplate = std::string_view(key) == "templates";
        for (size_t i = 0; i < it->size() && !failed(); ++i) collect((*it)[i], childPointer(ptr, i), -1, isTemplate);
    }
    for (size_t i = 0; i < pending_.size() && !failed(); ++i) readFields(pending_[i]);
    return error_;
}

void SceneParser::collect(const json& node, const std::string& ptr, int parent, bool isTemplate) {
    if (!node.is_object()) return fail(ptr, "expected an object, got " + describe(node));
    if (!checkKeys(node, ptr, kObjectKeys, "an object")) return;
    auto nameIt = node.find("name");
    if (nameIt == node.end()) return fail(childPointer(ptr, "name"), "missing required value: expected the object's name");
    if (!nameIt->is_string() || nameIt->get<std::string>().empty())
        return fail(childPointer(ptr, "name"), "expected a non-empty text, got " + describe(*nameIt));
    std::string name = nameIt->get<std::string>();
    if (name.find_first_of("/#") != std::string::npos)
        return fail(childPointer(ptr, "name"), "'" + name + "': an object name may not hold '/' or '#', which paths use");

    ObjectDef def;
    def.name = name;
    def.parent = parent;
    def.isTemplate = isTemplate;
    if (auto it = node.find("active"); it != node.end()) {
        if (!it->is_boolean()) return fail(childPointer(ptr, "active"), "expected true or false, got " + describe(*it));
        def.active = it->get<bool>();
    }
    if (auto it = node.find("transform"); it != node.end()) {
        readTransform(*it, childPointer(ptr, "transform"), def);
        if (failed()) return;
    }
    // A path names the object by the names from its root; the n-th object on the same path gets "#n".
    std::string raw = parent >= 0 ? rawPaths_[parent] + "/" + name : name;
    int& uses = pathUses_[isTemplate ? 1 : 0][raw];
    def.path = ++uses == 1 ? raw : raw + "#" + std::to_string(uses);

    int index = static_cast<int>(file_.objects_.size());
    file_.paths_[isTemplate ? 1 : 0].emplace(def.path, index);
    file_.objects_.push_back(std::move(def));
    rawPaths_.push_back(raw);

    if (auto it = node.find("components"); it != node.end()) {
        readComponents(*it, childPointer(ptr, "components"), index);
        if (failed()) return;
    }
    if (auto it = node.find("children"); it != node.end()) {
        std::string cptr = childPointer(ptr, "children");
        if (!it->is_array()) return fail(cptr, "expected an array of objects, got " + describe(*it));
        for (size_t i = 0; i < it->size() && !failed(); ++i) collect((*it)[i], childPointer(cptr, i), index, isTemplate);
    }
}

void SceneParser::readTransform(const json& t, const std::string& ptr, ObjectDef& def) {
    if (!t.is_object()) return fail(ptr, "expected an object with position, rotation and scale, got " + describe(t));
    if (!checkKeys(t, ptr, kTransformKeys, "a transform")) return;
    if (auto it = t.find("position"); it != t.end() && !toVec(*it, &def.position.x, 3))
        return fail(childPointer(ptr, "position"), "expected an array of 3 numbers, got " + describe(*it));
    if (auto it = t.find("scale"); it != t.end() && !toVec(*it, &def.scale.x, 3))
        return fail(childPointer(ptr, "scale"), "expected an array of 3 numbers, got " + describe(*it));
    auto it = t.find("rotation");
    if (it == t.end()) return;
    std::string rptr = childPointer(ptr, "rotation");
    const char* expected = "expected euler degrees [x, y, z] or a quaternion {\"x\", \"y\", \"z\", \"w\"}, got ";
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
    def.rotation = quat / len;
}

void SceneParser::readComponents(const json& list, const std::string& ptr, int object) {
    if (!list.is_array()) return fail(ptr, "expected an array of components, got " + describe(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string cptr = childPointer(ptr, i);
        if (!c.is_object()) return fail(cptr, "expected a component {\"class\", \"fields\"}, got " + describe(c));
        if (!checkKeys(c, cptr, kComponentKeys, "a component")) return;
        auto cls = c.find("class");
        if (cls == c.end()) return fail(childPointer(cptr, "class"), "missing required value: expected a component class name");
        if (!cls->is_string()) return fail(childPointer(cptr, "class"), "expected a class name, got " + describe(*cls));
        const ClassInfo* info = classes_.find(cls->get<std::string>());
        if (!info || !info->create)
            return fail(childPointer(cptr, "class"), "unknown component class '" + cls->get<std::string>() + "'");
        std::unique_ptr<Component> proto = info->create();
        if (auto en = c.find("enabled"); en != c.end()) {
            if (!en->is_boolean()) return fail(childPointer(cptr, "enabled"), "expected true or false, got " + describe(*en));
            proto->SetEnabled(en->get<bool>());
        }
        const json* fields = nullptr;
        if (auto f = c.find("fields"); f != c.end()) {
            if (!f->is_object()) return fail(childPointer(cptr, "fields"), "expected an object of field values, got " + describe(*f));
            fields = &*f;
        }
        auto& comps = file_.objects_[object].components;
        pending_.push_back({object, comps.size(), fields, cptr});
        comps.push_back(std::move(proto));
    }
}

void SceneParser::readFields(const Pending& p) {
    static const json kNoFields = json::object();
    Component& proto = *file_.objects_[p.object].components[p.slot];
    FieldReader reader(*this, p.fields ? *p.fields : kNoFields, childPointer(p.pointer, "fields"), proto.className());
    proto.Describe(reader);
    reader.finish();
    if (failed()) return;
    if (const LoadCheck* check = classes_.loadCheckOf(proto.className())) {
        std::string problem = (*check)(proto);
        if (!problem.empty()) fail(p.pointer, std::string(proto.className()) + ": " + problem);
    }
}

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
        if (!isTemplate && file_.find(path, true) >= 0) d += " (a template: write {\"template\": \"" + path + "\"})";
        if (isTemplate && file_.find(path, false) >= 0) d += " (a scene object: write its path as a plain text)";
        fail(ptr, d);
        return -1;
    }
    int slot = -1;
    if (kind.className) {
        const auto& comps = file_.objects_[index].components;
        for (size_t s = 0; s < comps.size() && slot < 0; ++s) {
            bool ok = kind.accepts ? kind.accepts(comps[s].get()) : std::string_view(comps[s]->className()) == kind.className;
            if (ok) slot = static_cast<int>(s);
        }
        if (slot < 0) {
            fail(ptr, "'" + path + "' has no " + kind.className + " component, which this field needs");
            return -1;
        }
    }
    out.id = ObjectId{static_cast<uint32_t>(index), kFileRefGeneration};
    out.slot = slot;
    return index;
}

const std::map<std::string, ArgKind, std::less<>>& SceneParser::opsOf(const ClassInfo& info) {
    auto it = ops_.find(info.name);
    if (it != ops_.end()) return it->second;
    OpCollector collector;
    if (info.create)
        if (auto instance = info.create()) instance->Describe(collector);
    return ops_.emplace(info.name, std::move(collector.ops)).first->second;
}

void SceneParser::checkBinding(BindingSeen& b) {
    const std::string& call = *b.call;
    auto dot = call.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size() || call.find('.', dot + 1) != std::string::npos)
        return fail(b.callPtr, "expected \"Class.Operation\", got " + describe(json(call)));
    std::string cls = call.substr(0, dot), op = call.substr(dot + 1);
    const ClassInfo* info = classes_.find(cls);
    if (!info) return fail(b.callPtr, "no component class '" + cls + "' for the call " + call);
    const auto& ops = opsOf(*info);
    auto it = ops.find(op);
    if (it == ops.end()) {
        std::vector<std::string> names;
        for (const auto& [n, k] : ops) names.push_back(n);
        return fail(b.callPtr, cls + " has no operation '" + op + "'" +
                                   (names.empty() ? "; it has none" : "; its operations: " + joinNames(names)));
    }
    if (!argFits(it->second, *b.arg)) {
        std::string got = b.argJson ? "got " + describe(*b.argJson) : "none is given";
        return fail(b.argPtr, call + " takes " + argKindText(it->second) + "; " + got);
    }
    if (b.target >= 0) {
        const ObjectDef& target = file_.objects_[b.target];
        for (const auto& c : target.components)
            if (cls == c->className()) return;
        fail(b.targetPtr, "'" + target.path + "' has no " + cls + " component to call " + call + " on");
    }
}

// ---------------------------------------------------------------- SceneFile

int SceneFile::find(std::string_view path, bool isTemplate) const {
    const auto& m = paths_[isTemplate ? 1 : 0];
    auto it = m.find(path);
    return it == m.end() ? -1 : it->second;
}

std::variant<SceneFile, LoadError> SceneFile::Parse(std::string_view text, const ParseOptions& options) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        return LoadError{options.source, "", "not valid JSON: " + what};
    }
    SceneParser parser(options);
    if (auto error = parser.run(root)) {
        error->source = options.source;
        return *error;
    }
    return parser.take();
}

std::variant<SceneFile, LoadError> SceneFile::ParseFile(const std::filesystem::path& path, ParseOptions options) {
    if (options.source.empty()) options.source = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadError{options.source, "", "cannot open the scene file"};
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return LoadError{options.source, "", "cannot read the scene file"};
    return Parse(text.str(), options);
}

// ---------------------------------------------------------------- building

namespace {
// Points the prototypes' file references at the objects built for them.
class FileRefRemap final : public NullVisitor {
public:
    explicit FileRefRemap(const std::vector<ObjectId>& ids) : ids_(ids) {}
    void visitRef(std::string_view, RefBase& r, const RefKind&, const FieldInfo&) override {
        if (r.id.valid() && r.id.generation == kFileRefGeneration && r.id.index < ids_.size()) r.id = ids_[r.id.index];
    }

private:
    const std::vector<ObjectId>& ids_;
};
}  // namespace

void Build(World& world, const SceneFile& file) {
    World* previous = World::current();
    world.makeCurrent();
    const auto& defs = file.objects();
    std::vector<GameObject*> made(defs.size(), nullptr);
    std::vector<ObjectId> ids(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        const ObjectDef& def = defs[i];
        GameObject* parent = def.parent >= 0 ? made[def.parent] : nullptr;
        GameObject& o = world.createObject(def.name, parent, def.isTemplate);
        o.transform().localPosition = def.position;
        o.transform().localRotation = def.rotation;
        o.transform().localScale = def.scale;
        if (!def.active) o.SetActive(false);
        for (const auto& proto : def.components) o.addComponentRaw(proto->cloneComponent());
        made[i] = &o;
        ids[i] = o.id();
    }
    FileRefRemap remap(ids);
    for (GameObject* o : made)
        for (const auto& c : o->components()) c->Describe(remap);
    if (previous && previous != &world) previous->makeCurrent();
}

World::SceneBuilder SceneBuilderFor(std::shared_ptr<const SceneFile> file) {
    return [file = std::move(file)](World& world, int index) {
        if (index == 0 && file) Build(world, *file);
    };
}

std::filesystem::path FindDefaultScene() {
    namespace fs = std::filesystem;
    const fs::path rel = fs::path("assets") / "scene.json";
    std::vector<fs::path> bases;
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"); src && *src) bases.emplace_back(src);
    std::error_code ec;
    bases.push_back(fs::current_path(ec));
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        bases.push_back(exe.parent_path());
        bases.push_back(exe.parent_path().parent_path());
    }
    for (const auto& b : bases)
        if (!b.empty() && fs::is_regular_file(b / rel, ec)) return b / rel;
    return rel;
}

}  // namespace lh
