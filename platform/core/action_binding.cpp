/*
 * Binds a control in the scene file to a registered action of a component. Reading resolves the
 * names and converts the argument while the scene loads, so invoke is left to check that the
 * target still exists and to choose the argument. The target is held as a Ref, which lets invoke
 * notice that it was destroyed.
 */
#include "platform/core/action_binding.h"

#include "platform/core/controller.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace golazor {

void ActionBinding::invoke() const {
    invoke(arg);
}

void ActionBinding::invoke(const ActionArg& value) const {
    // An expired target is logged, whereas a binding that was never filled in falls through to the
    // silent return below.
    if (target.expired() && action) {
        Log::write("The target of " + action->name + " was destroyed; the control calls nothing");
        return;
    }
    Component* target = this->target.get();
    if (!target || !action) return;
    const ActionArg& used = dynamic ? value : arg;
    if (action->kind == ArgKind::Float && std::holds_alternative<int>(used)) {
        // A whole number handed to a float action, as a slider with whole steps does.
        const ActionArg as_float = static_cast<float>(std::get<int>(used));
        guard(*target, action->name.c_str(), [&] { action->call(*target, as_float); });
        return;
    }
    guard(*target, action->name.c_str(), [&] { action->call(*target, used); });
}

std::string ActionBinding::describe() const {
    const Component* target = this->target.get();
    if (!target || !action) return "(nothing)";
    return target->typeName() + "." + action->name + " on '" + target->object().path() + "'";
}

// The text is meant for reading: read accepts the object form alone, so this output cannot be
// loaded back.
nlohmann::json FieldCodec<ActionBinding>::write(const ActionBinding& v) {
    return v.target.get() && v.action ? nlohmann::json(v.describe()) : nlohmann::json();
}

void FieldCodec<ActionBinding>::read(const nlohmann::json& v, ActionBinding& out, LinkContext& link) {
    if (!v.is_object() || !v.contains("target") || !v.contains("type") || !v.contains("action"))
        throw LoadError("expected {\"target\", \"type\", \"action\"[, \"arg\"]}, found " + jsonBrief(v));
    for (const auto& [key, _] : v.items())
        if (key != "target" && key != "type" && key != "action" && key != "arg" && key != "dynamic")
            throw LoadError("unknown key '" + key + "' in an action binding");
    SceneObject& object = link.resolve(v.at("target").get<std::string>());
    const std::string type = v.at("type").get<std::string>();
    const std::string action = v.at("action").get<std::string>();
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info) throw LoadError("unknown type '" + type + "' in an action binding");
    // The binding keeps a bare pointer, so the ActionInfo has to outlive it.
    out.action = info->action(action);
    if (!out.action) throw LoadError("'" + type + "' has no action '" + action + "'");
    // Cleared first, so that an earlier target in `out` cannot pass for a match after the loop.
    out.target = nullptr;
    for (const auto& c : object.components()) {
        // The type name must match exactly, and the first such component on the object wins.
        if (c->typeName() == type) {
            out.target = c.get();
            break;
        }
    }
    if (!out.target) throw LoadError("'" + object.path() + "' carries no " + type);
    out.dynamic = v.value("dynamic", false);
    if (out.dynamic && out.action->kind == ArgKind::None)
        throw LoadError("'" + action + "' takes no argument, so it cannot be dynamic");
    // A fixed argument is converted to the action's kind now, with null standing in for a missing
    // "arg". A dynamic binding ignores any "arg".
    out.arg =
        out.dynamic ? ActionArg{} : actionArgFromJson(out.action->kind, v.value("arg", nlohmann::json()));
}

}  // namespace golazor
