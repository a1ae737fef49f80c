#pragma once

#include <string>

#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace golazor {

/// A control's call of a controller action, as the scene file binds it:
///     {"target": "MenuController", "type": "MenuController", "action": "SelectScene", "arg": "Classic"}
/// With "dynamic": true instead of "arg", the control passes its own value (a slider its float).
struct ActionBinding {
    /// Empty once the control's target object has been destroyed: the control then calls nothing.
    Ref<Component> target;
    const ActionInfo* action = nullptr;
    ActionArg arg;
    bool dynamic = false;

    /// Calls the action with the bound argument. A failed look-up inside ends the action and is logged.
    void invoke() const;
    /// Calls the action with the control's own value when the binding is dynamic, else the bound one.
    void invoke(const ActionArg& value) const;
    /// "MenuController.SelectScene on 'MenuController'".
    std::string describe() const;
};

template <>
struct FieldCodec<ActionBinding> {
    static void read(const nlohmann::json& v, ActionBinding& out, LinkContext& link);
    /// "Type.Action on 'path'"; null when it calls nothing (its target destroyed).
    static nlohmann::json write(const ActionBinding& v);
};

}  // namespace golazor
