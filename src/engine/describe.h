// The one description of a component: its fields and public operations, visited by name.
// The same list serves the scene loader, template cloning (reference remapping), state dumps,
// button bindings and calls by name after a delay. Fields declare their load constraints here too.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ref.h"

namespace lh {

class Component;
class Visitor;

// Constraints the scene loader checks; `note` explains a size rule in the load error.
struct FieldInfo {
    bool required = false;  // the scene file must give a value
    size_t minSize = 0;     // lists and tables: at least this many entries
    const char* note = nullptr;
    bool hidden = false;  // runtime state: dumped, but not read from the scene file
};

// What a reference field may point at: an object, or a component of a class.
struct RefKind {
    const char* className = nullptr;  // nullptr for a plain object reference
    bool (*accepts)(const Component*) = nullptr;
};

class ListView {
public:
    virtual ~ListView() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual void visitElement(size_t i, Visitor& v) = 0;  // visits the element as a field named ""
};

class RecordView {
public:
    virtual ~RecordView() = default;
    virtual void describe(Visitor& v) = 0;
};

using OpArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };

struct OpInfo {
    // The kinds of the operation's arguments, in order; empty when it takes none.
    std::vector<ArgKind> args;
    // What a binding or a delayed call may pass: the kind of the one argument, None for an operation of
    // none. An operation of several is reached with all of them (scripts), never by a binding.
    ArgKind arg = ArgKind::None;
    // Arguments missing at the end, or of another kind, read as 0, 0.0, false or "" (an int passes as a
    // float).
    std::function<void(Component&, const std::vector<OpArg>&)> call;

    void invoke(Component& c, const OpArg& one) const { call(c, std::vector<OpArg>{one}); }
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
concept Describable = requires(T& t, Visitor& v) {
    t.Describe(v);
};

template <class T>
concept RefField = std::is_base_of_v<RefBase, T>;

class Visitor {
public:
    virtual ~Visitor() = default;

    virtual void visit(std::string_view name, bool& v, const FieldInfo& info) = 0;
    virtual void visit(std::string_view name, int& v, const FieldInfo& info) = 0;
    virtual void visit(std::string_view name, float& v, const FieldInfo& info) = 0;
    virtual void visit(std::string_view name, double& v, const FieldInfo& info) = 0;
    virtual void visit(std::string_view name, std::string& v, const FieldInfo& info) = 0;
    virtual void visit(std::string_view name, glm::vec3& v, const FieldInfo& info) = 0;
    virtual void visit(std::string_view name, glm::vec4& v, const FieldInfo& info) = 0;
    // A binding argument: none, an int, a float, a bool or a text.
    virtual void visit(std::string_view name, OpArg& v, const FieldInfo& info) = 0;
    virtual void visitRef(std::string_view name, RefBase& v, const RefKind& kind, const FieldInfo& info) = 0;
    virtual void visitList(std::string_view name, ListView& list, const FieldInfo& info) = 0;
    virtual void visitRecord(std::string_view name, RecordView& record, const FieldInfo& info) = 0;
    virtual void visitOp(std::string_view name, const OpInfo& op) { (void)name, (void)op; }

    // Typed entry point used by Describe: dispatches plain values, references, lists and records.
    template <class T>
    void field(std::string_view name, T& value, const FieldInfo& info = {});

    // Registers a public operation callable by scripts, and, with at most one argument, by bindings and
    // delayed calls.
    template <class C, class R, class... A>
    void op(std::string_view name, R (C::*fn)(A...));
};

// ---- implementation of the typed dispatch ----

template <class T>
RefKind refKindOf();

namespace detail {
template <class E>
class VectorListView final : public ListView {
public:
    explicit VectorListView(std::vector<E>& v) : v_(v) {}
    size_t size() const override { return v_.size(); }
    void resize(size_t n) override { v_.resize(n); }
    void visitElement(size_t i, Visitor& v) override { v.field("", v_[i]); }

private:
    std::vector<E>& v_;
};

template <class T>
class StructRecordView final : public RecordView {
public:
    explicit StructRecordView(T& t) : t_(t) {}
    void describe(Visitor& v) override { t_.Describe(v); }

private:
    T& t_;
};

template <class T>
struct RefTarget;
template <class T>
struct RefTarget<Ref<T>> {
    using type = T;
};
template <class I>
struct RefTarget<InterfaceRef<I>> {
    using type = I;
};

template <class A>
ArgKind argKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else
        static_assert(sizeof(A) == 0, "operation arguments are ints, floats, bools or strings");
}

template <class D>
D argAs(const OpArg& a) {
    if (const D* p = std::get_if<D>(&a)) return *p;
    if constexpr (std::is_same_v<D, float>) {
        if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    }
    return D{};
}

template <class C, class R, class... A, size_t... I>
void callWith(R (C::*fn)(A...), C& c, const std::vector<OpArg>& a, std::index_sequence<I...>) {
    static const OpArg kNone;
    (c.*fn)(argAs<std::decay_t<A>>(I < a.size() ? a[I] : kNone)...);
}
}  // namespace detail

template <class T>
void Visitor::field(std::string_view name, T& value, const FieldInfo& info) {
    if constexpr (RefField<T>) {
        visitRef(name, value, refKindOf<typename detail::RefTarget<T>::type>(), info);
    } else if constexpr (IsVector<T>::value) {
        detail::VectorListView<typename T::value_type> view(value);
        visitList(name, view, info);
    } else if constexpr (std::is_enum_v<T>) {
        int raw = static_cast<int>(value);
        visit(name, raw, info);
        value = static_cast<T>(raw);
    } else if constexpr (Describable<T>) {
        detail::StructRecordView<T> view(value);
        visitRecord(name, view, info);
    } else {
        visit(name, value, info);
    }
}

template <class C, class R, class... A>
void Visitor::op(std::string_view name, R (C::*fn)(A...)) {
    OpInfo info;
    info.args = {detail::argKindOf<A>()...};
    info.arg = info.args.size() == 1 ? info.args[0] : ArgKind::None;
    info.call = [fn](Component& c, const std::vector<OpArg>& a) {
        detail::callWith(fn, static_cast<C&>(c), a, std::index_sequence_for<A...>{});
    };
    visitOp(name, info);
}

// A visitor that ignores everything; derive and override what you need.
class NullVisitor : public Visitor {
public:
    void visit(std::string_view, bool&, const FieldInfo&) override {}
    void visit(std::string_view, int&, const FieldInfo&) override {}
    void visit(std::string_view, float&, const FieldInfo&) override {}
    void visit(std::string_view, double&, const FieldInfo&) override {}
    void visit(std::string_view, std::string&, const FieldInfo&) override {}
    void visit(std::string_view, glm::vec3&, const FieldInfo&) override {}
    void visit(std::string_view, glm::vec4&, const FieldInfo&) override {}
    void visit(std::string_view, OpArg&, const FieldInfo&) override {}
    void visitRef(std::string_view, RefBase&, const RefKind&, const FieldInfo&) override {}
    void visitList(std::string_view, ListView& list, const FieldInfo&) override {
        for (size_t i = 0; i < list.size(); ++i) list.visitElement(i, *this);
    }
    void visitRecord(std::string_view, RecordView& record, const FieldInfo&) override {
        record.describe(*this);
    }
};

}  // namespace lh
