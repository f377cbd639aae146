// Binding records ({"call": "Class.Operation", "arg", "target"}): the call must name a described
// operation, the argument must fit it, and the target must carry the class.
#include "scene/scene_load.h"

namespace lh {

using nlohmann::json;
using namespace load;

namespace {

// Every described operation of a class, with the kinds of the arguments it takes.
class OpCollector final : public NullVisitor {
public:
    // emplace keeps the first entry if a class describes the same operation name twice.
    void visitOp(std::string_view name, const OpInfo& op) override {
        ops.emplace(std::string(name), op.args);
    }
    std::map<std::string, std::vector<ArgKind>, std::less<>> ops;
};

const char* argKindText(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an integer argument";
        case ArgKind::Float:
            return "a number argument";
        case ArgKind::Bool:
            return "a true or false argument";
        case ArgKind::String:
            return "a text argument";
    }
    return "";
}

bool argFits(ArgKind k, OpArg& arg) {
    switch (k) {
        case ArgKind::None:
            return std::holds_alternative<std::monostate>(arg);
        case ArgKind::Int:
            return std::holds_alternative<int>(arg);
        case ArgKind::Float:
            if (const int* i = std::get_if<int>(&arg)) arg = static_cast<float>(*i);
            return std::holds_alternative<float>(arg);
        case ArgKind::Bool:
            return std::holds_alternative<bool>(arg);
        case ArgKind::String:
            return std::holds_alternative<std::string>(arg);
    }
    return false;
}

}  // namespace

// Operations are known only through Describe, so a temporary instance is created, described into
// the collector and dropped. The result is cached under the class name, which limits this to once
// per class. A class that cannot be created is cached with an empty list.
const std::map<std::string, std::vector<ArgKind>, std::less<>>& SceneParser::opsOf(const ClassInfo& info) {
    auto it = ops_.find(info.name);
    if (it != ops_.end()) return it->second;
    OpCollector collector;
    if (info.create)
        if (auto instance = info.create()) instance->Describe(collector);
    return ops_.emplace(info.name, std::move(collector.ops)).first->second;
}

// The checks run from the call's form to its class, operation, argument and target, and the first
// failure ends them, since each later check relies on what the earlier ones found.
void SceneParser::checkBinding(BindingSeen& b) {
    const std::string& call = *b.call;
    auto dot = call.find('.');
    // Exactly one dot with text on both sides is required. "Toggle.SetIsOn" splits into "Toggle"
    // and "SetIsOn", while ".SetIsOn", "Toggle." and "A.B.C" are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size() ||
        call.find('.', dot + 1) != std::string::npos)
        return fail(b.callPtr, "expected \"Class.Operation\", got " + describe(json(call)));
    std::string cls = call.substr(0, dot), op = call.substr(dot + 1);
    const ClassInfo* info = classes_.find(cls);
    if (!info) return fail(b.callPtr, "no component class '" + cls + "' for the call " + call);
    const auto& ops = opsOf(*info);
    auto it = ops.find(op);
    if (it == ops.end()) {
        std::vector<std::string> names;
        for (const auto& [n, k] : ops) names.push_back(n);
        return fail(b.callPtr,
                    cls + " has no operation '" + op + "'" +
                        (names.empty() ? "; it has none" : "; its operations: " + joinNames(names)));
    }
    if (it->second.size() > 1)
        return fail(b.callPtr, call + " takes " + std::to_string(it->second.size()) +
                                   " arguments; a binding passes at most one");
    const ArgKind kind = it->second.empty() ? ArgKind::None : it->second[0];
    // After this call *b.arg may hold a float where an int was read, so the binding keeps the type
    // its operation expects.
    if (!argFits(kind, *b.arg)) {
        std::string got = b.argJson ? "got " + describe(*b.argJson) : "none is given";
        return fail(b.argPtr, call + " takes " + argKindText(kind) + "; " + got);
    }
    // A negative index means there is no target object to check here. Otherwise one component
    // whose class name equals the one in the call is enough.
    if (b.target >= 0) {
        const ObjectDef& target = file_.objects_[b.target];
        for (const auto& c : target.components)
            if (cls == c->className()) return;
        fail(b.targetPtr, "'" + target.path + "' has no " + cls + " component to call " + call + " on");
    }
}

}  // namespace lh
