/*
 * Answers look-ups in the class table that GOLAZOR_REGISTER fills during static initialisation,
 * and converts JSON values into the arguments its actions take.
 */
#include "platform/core/registry.h"

#include <algorithm>

namespace golazor {

// A function-local static exists before the first registration, whichever source file is
// initialised first.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

// The first class registered under a name wins. The pointer stays valid as `types_` grows, since
// each TypeInfo has its own allocation.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Matches the exact class: a base class does not find its subclasses.
const TypeInfo* TypeRegistry::find(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view field_name) const {
    for (const auto& f : fields)
        if (f.name == field_name) return &f;
    return nullptr;
}

const ActionInfo* TypeInfo::action(std::string_view action_name) const {
    for (const auto& a : actions)
        if (a.name == action_name) return &a;
    return nullptr;
}

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::String:
            return "a text";
    }
    return "?";
}

ActionArg actionArgFromJson(ArgKind kind, const nlohmann::json& value) {
    // Int refuses 3.0, while Float takes 3 as well and stores 3.0f.
    const bool ok =
        (kind == ArgKind::None && value.is_null()) || (kind == ArgKind::Int && value.is_number_integer()) ||
        (kind == ArgKind::Float && value.is_number()) || (kind == ArgKind::Bool && value.is_boolean()) ||
        (kind == ArgKind::String && value.is_string());
    if (!ok)
        throw LoadError(std::string("the action takes ") + argKindName(kind) + ", given " + jsonBrief(value));
    // The alternative stored must match `kind`, because the action's wrapper reads it with
    // std::get, which throws on another one.
    switch (kind) {
        case ArgKind::None:
            return std::monostate{};
        case ArgKind::Int:
            // The range is checked only now: 3000000000 passes as a whole number above and is
            // refused here.
            return codec_detail::wholeNumber(value);
        case ArgKind::Float:
            return codec_detail::floatNumber(value);
        case ArgKind::Bool:
            return value.get<bool>();
        case ArgKind::String:
            return value.get<std::string>();
    }
    return std::monostate{};
}

}  // namespace golazor
