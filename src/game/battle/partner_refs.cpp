/*
 * Finds a partner component by class name and reaches its operations and flags through its
 * description instead of its C++ type. WarriorRef builds on that: TakeDamage goes through
 * CallOperation, and isdead through FindBoolField, whose result it keeps. A missing partner ends
 * in null, false or a zero position.
 */
#include "game/battle/partner_refs.h"

#include "engine/world.h"

namespace lh {

namespace {

class BoolFieldFinder final : public NullVisitor {
public:
    explicit BoolFieldFinder(std::string_view name) : name_(name) {}
    void visit(std::string_view name, bool& v, const FieldInfo&) override {
        if (!found && name == name_) found = &v;
    }
    // Only the component's own fields: a record or list element of the same name is something else.
    void visitList(std::string_view, ListView&, const FieldInfo&) override {}
    void visitRecord(std::string_view, RecordView&, const FieldInfo&) override {}
    bool* found = nullptr;

private:
    std::string_view name_;
};

}  // namespace

Component* FindComponentByClass(const GameObject& obj, std::string_view className) {
    for (const auto& c : obj.components())
        if (c && std::string_view(c->className()) == className) return c.get();
    return nullptr;
}

bool CallOperation(Component* c, std::string_view op, const OpArg& arg) {
    if (!c) return false;
    return World::callOp(*c, op, arg);
}

bool* FindBoolField(Component& c, std::string_view name) {
    BoolFieldFinder finder(name);
    c.Describe(finder);
    return finder.found;
}

bool WarriorRef::isdead() const {
    Component* c = get();
    // Resolving comes before the kept address is read, because that address points into the
    // component and dies with it.
    if (!c) return false;
    // Keyed on the handle, not on flag_ being null, so a warrior without the flag is searched
    // once.
    if (!(flagRef_ == static_cast<const RefBase&>(*this))) {
        flagRef_ = *this;
        flag_ = FindBoolField(*c, "isdead");
    }
    return flag_ && *flag_;
}

void WarriorRef::TakeDamage(int damage) const { CallOperation(get(), "TakeDamage", OpArg{damage}); }

glm::vec3 WarriorRef::position() const {
    Component* c = get();
    return c ? c->transform().position() : glm::vec3(0.0f);
}

}  // namespace lh
