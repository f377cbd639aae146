// Described fields read from the file into prototypes: each value checked against its field's type and
// FieldInfo, unknown and runtime-only keys refused.
#include <algorithm>

#include "scene/scene_load.h"

namespace lh {

using nlohmann::json;
using namespace load;

namespace {

// Reads one component's (or record's, or list element's) described fields from the file into a prototype.
class FieldReader final : public Visitor {
public:
    // Keeps the address of the JSON value, not a copy, so the parsed document must outlive the
    // reader. An empty owner, as records and list entries pass, drops the "of ..." part from the
    // unknown-field error.
    FieldReader(SceneParser& p, const json& object, std::string pointer, std::string owner)
        : p_(p), json_(&object), pointer_(std::move(pointer)), owner_(std::move(owner)) {}
    static FieldReader element(SceneParser& p, const json& value, std::string pointer) {
        FieldReader r(p, value, std::move(pointer), "");
        r.element_ = true;
        return r;
    }

    // Every key of the file must name a field that was read.
    void finish() {
        // A list entry has no keys of its own to match. After a failure known_ may be incomplete,
        // because take() stops recording names, so checking then could blame a valid key.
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

    // Judges by the described fields, not the file: both addresses are stored when the fields are
    // visited, even if their keys are absent.
    bool looksLikeBinding() const { return binding_.call && binding_.arg; }

    void visit(std::string_view name, bool& v, const FieldInfo& info) override {
        std::string ptr;
        if (const json* j = take(name, info, "true or false", ptr)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                p_.fail(ptr, "expected true or false, got " + describe(*j));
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
        // Integers such as 3 are accepted too. No range check is needed, because a number beyond a
        // double, such as 1e400, already fails when the JSON is parsed.
        if (const json* j = take(name, info, "a number", ptr)) {
            if (j->is_number())
                v = j->get<double>();
            else
                p_.fail(ptr, "expected a number, got " + describe(*j));
        }
    }
    void visit(std::string_view name, std::string& v, const FieldInfo& info) override {
        std::string ptr;
        const json* j = take(name, info, "a text", ptr);
        // Recorded before the early return below, so an absent key still marks the record's shape.
        // The stored address sees whatever text is assigned afterwards. In a list entry the name
        // is not a key of the file, so it is ignored.
        if (name == "call" && !element_) {
            binding_.call = &v;
            binding_.callPtr = ptr;
            binding_.callGiven = j != nullptr;
        }
        if (!j) return;
        if (j->is_string())
            v = j->get<std::string>();
        else
            p_.fail(ptr, "expected a text, got " + describe(*j));
    }
    void visit(std::string_view name, glm::vec3& v, const FieldInfo& info) override {
        readVec(name, v, info);
    }
    void visit(std::string_view name, glm::vec4& v, const FieldInfo& info) override {
        readVec(name, v, info);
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
        // The JSON type picks the alternative: 3 becomes an int, 3.0 a float, null the empty
        // state. An integer that toInt rejects is not turned into a float, since is_number_float
        // is false for it; it ends in the error.
        if (j->is_null())
            v = std::monostate{};
        else if (j->is_boolean())
            v = j->get<bool>();
        else if (j->is_string())
            v = j->get<std::string>();
        else if ((j->is_number_integer() || j->is_number_unsigned()) && toInt(*j, i))
            v = i;
        else if (j->is_number_float() && toFloat(*j, f))
            v = f;
        else
            p_.fail(ptr, "expected a binding argument (an integer, a number, a text, true or false), got " +
                             describe(*j));
    }
    void visitRef(std::string_view name, RefBase& v, const RefKind& kind, const FieldInfo& info) override {
        std::string ptr;
        std::string expected =
            kind.className ? std::string("a reference to an object with a ") + kind.className + " component"
                           : std::string("a reference to an object");
        const json* j = take(name, info, expected.c_str(), ptr);
        if (!j) return;
        // An explicit null clears the reference, whereas an absent key leaves the prototype's
        // value. For a required field, take() has already refused the null.
        if (j->is_null()) {
            v.reset();
            return;
        }
        int index = p_.resolveRef(*j, ptr, kind, v);
        // Only a reference open to objects of any kind counts as a binding's target; the index is
        // kept for checkBinding.
        if (name == "target" && !kind.className && !element_) {
            binding_.target = index;
            binding_.targetPtr = ptr;
        }
    }
    void visitList(std::string_view name, ListView& list, const FieldInfo& info) override {
        std::string ptr;
        bool absent = false;
        const json* j = take(name, info, "an array", ptr, &absent);
        // A minimum size makes the key itself mandatory, even if the field isn't marked required.
        // With a minimum of 0, an absent key leaves the list as it was.
        if (absent && info.minSize > 0) {
            p_.fail(ptr, "missing; needs at least " + std::to_string(info.minSize) +
                             (info.minSize == 1 ? " entry" : " entries") + noteOf(info));
            return;
        }
        if (!j) return;
        if (!j->is_array()) {
            p_.fail(ptr, "expected an array, got " + describe(*j));
            return;
        }
        if (j->size() < info.minSize) {
            p_.fail(ptr, "has " + std::to_string(j->size()) + (j->size() == 1 ? " entry" : " entries") +
                             "; needs at least " + std::to_string(info.minSize) + noteOf(info));
            return;
        }
        list.resize(j->size());
        for (size_t i = 0; i < j->size() && !p_.failed(); ++i) {
            // Each entry gets its own reader, which hands over the whole value. An entry that is a
            // record goes on through visitRecord, whose nested reader matches keys again.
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
        // A fresh reader keeps the record's known keys and binding parts apart from those of the
        // enclosing object.
        FieldReader nested(p_, *j, ptr, "");
        record.describe(nested);
        nested.finish();
        // Runs after describe() so that target, call and arg are all collected, whatever order
        // they are described in. A record whose file entry gives no call is not checked.
        if (!p_.failed() && nested.looksLikeBinding() && nested.binding_.callGiven)
            p_.checkBinding(nested.binding_);
    }

private:
    // A glm vector from an array of exactly its length; left as it was when the value does not fit.
    template <class Vec>
    void readVec(std::string_view name, Vec& v, const FieldInfo& info) {
        const std::string expected = "an array of " + std::to_string(Vec::length()) + " numbers";
        std::string ptr;
        if (const json* j = take(name, info, expected.c_str(), ptr)) {
            // Filled apart from the field, so that an array failing partway, such as [1, 2, "a"],
            // cannot leave it half changed.
            Vec out;
            if (toVec(*j, &out.x, Vec::length()))
                v = out;
            else
                p_.fail(ptr, "expected " + expected + ", got " + describe(*j));
        }
    }

    static std::string noteOf(const FieldInfo& info) {
        return info.note ? std::string(" (") + info.note + ")" : std::string();
    }

    // The file's value for a field, or nullptr when there is none to read (absent, runtime state, or
    // an earlier error). `ptr` receives the field's pointer either way.
    const json* take(std::string_view name, const FieldInfo& info, const char* expected, std::string& ptr,
                     bool* absent = nullptr) {
        // For a list entry the name, hidden and required flags play no part, so a null entry
        // reaches the visit method as it is.
        if (element_) {
            ptr = pointer_;
            return p_.failed() ? nullptr : json_;
        }
        std::string key(name);
        // Set before any return, since callers store it or report errors with it even when they
        // get nullptr.
        ptr = childPointer(pointer_, key);
        if (p_.failed()) return nullptr;
        auto it = json_->find(key);
        // Tested before the name is recorded, so runtime fields never appear in the list of fields
        // that finish() prints.
        if (info.hidden) {
            if (it != json_->end())
                p_.fail(ptr, "'" + key + "' is runtime state; the scene file cannot set it");
            return nullptr;
        }
        known_.push_back(key);
        // Null counts as missing only for a required field. For an optional one it goes to the
        // caller, which clears a reference, empties a binding argument, or reports a wrong type.
        if (it == json_->end() || (info.required && it->is_null())) {
            if (info.required)
                p_.fail(ptr, std::string("missing required value: expected ") + expected);
            else if (absent)
                *absent = true;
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
    // Holds addresses inside the object being filled, so it is used while that object is still in
    // place.
    SceneParser::BindingSeen binding_;
};

}  // namespace

void ReadComponentFields(SceneParser& parser, const json& fields, const std::string& pointer,
                         Component& proto) {
    // Describe() must come before finish(), because visiting the fields is what fills the list of
    // known keys. Binding checks happen only for records, not for the component's own top-level
    // fields.
    FieldReader reader(parser, fields, pointer, proto.className());
    proto.Describe(reader);
    reader.finish();
}

}  // namespace lh
