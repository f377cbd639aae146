// A binding: what a UI control calls when it is pressed, as the scene file states it:
// {"call": "WindowsUI.WindowTabs", "arg": 2}. The call goes to a public operation of a component,
// found on the object `target` when one is given, else on the single object of that class in the scene.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/object.h"

namespace lh {

struct Binding {
    std::string call;        // "Class.Operation"
    OpArg arg;               // at most one argument
    Ref<GameObject> target;  // optional: the object whose component is called

    std::string_view className() const;
    std::string_view operation() const;

    void Describe(Visitor& v) {
        v.field("call", call, {.required = true});
        v.field("arg", arg);
        v.field("target", target);
    }
};

// Calls the binding's operation; false when no such object, component or operation exists.
bool Invoke(const Binding& b);
// Finds the component a call names: on `target` if set, else the first instance of the class in scene order
// (inactive objects included, as a scene's buttons may point at hidden panels).
Component* FindBindingTarget(const Binding& b);

}  // namespace lh
