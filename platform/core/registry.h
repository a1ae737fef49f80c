#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/component.h"

namespace golazor {

class SceneObject;

/// A failed scene load: the message names the file, the object path and the field.
class LoadError : public std::runtime_error {
  public:
    explicit LoadError(const std::string& what) : std::runtime_error(what) {}
};

/// What a field setter needs to turn a path in a scene file into an object.
class LinkContext {
  public:
    virtual ~LinkContext() = default;
    /// The object at `path`, active or not; throws LoadError when there is none.
    virtual SceneObject& resolve(const std::string& path) = 0;
    /// Throws LoadError when no template of that name exists.
    virtual void checkTemplate(const std::string& name) = 0;
};

/// The argument a UI control passes to an action: none, or one int, float, bool or string.
using ActionArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };

/// Turns a JSON value into an action argument of the given kind; throws LoadError when it does not fit.
ActionArg actionArgFromJson(ArgKind kind, const nlohmann::json& value);
const char* argKindName(ArgKind kind);

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LinkContext&)> set;
    /// The value for a dump, shaped as a scene file writes it (references as paths, null once their
    /// target is gone). Empty for a plain pointer, which cannot tell whether its target still
    /// lives: controllers keep references in Ref.
    std::function<nlohmann::json(const Component&)> get;
};

struct ActionInfo {
    std::string name;
    ArgKind kind = ArgKind::None;
    std::function<void(Component&, const ActionArg&)> call;
};

/// Everything the scene loader and the UI know of one component or controller class.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;

    const FieldInfo* field(std::string_view field_name) const;
    const ActionInfo* action(std::string_view action_name) const;
};

/// A named template to instantiate later ("Asteroid"); checked to exist when the scene loads.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
};

template <class T>
struct FieldCodec;

template <class T>
class TypeBuilder;

/// Every component and controller class, listed once, by name.
class TypeRegistry {
  public:
    static TypeRegistry& instance();

    template <class T>
    TypeBuilder<T> add(std::string name);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    /// Every class, in the order registered.
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

/// Lists the designer values and actions of one class; used inside GOLAZOR_REGISTER.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo info{std::move(name),
                       [member](Component& c, const nlohmann::json& v, LinkContext& link) {
                           FieldCodec<M>::read(v, static_cast<T&>(c).*member, link);
                       },
                       {}};
        if constexpr (requires(const M& m) { FieldCodec<M>::write(m); })
            info.get = [member](const Component& c) {
                return FieldCodec<M>::write(static_cast<const T&>(c).*member);
            };
        info_.fields.push_back(std::move(info));
        return *this;
    }

    TypeBuilder& action(std::string name, void (T::*fn)()) {
        return add(std::move(name), ArgKind::None, [fn](T& t, const ActionArg&) { (t.*fn)(); });
    }
    TypeBuilder& action(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ArgKind::Int,
                   [fn](T& t, const ActionArg& a) { (t.*fn)(std::get<int>(a)); });
    }
    TypeBuilder& action(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float,
                   [fn](T& t, const ActionArg& a) { (t.*fn)(std::get<float>(a)); });
    }
    TypeBuilder& action(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool,
                   [fn](T& t, const ActionArg& a) { (t.*fn)(std::get<bool>(a)); });
    }
    TypeBuilder& action(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::String,
                   [fn](T& t, const ActionArg& a) { (t.*fn)(std::get<std::string>(a)); });
    }
    TypeBuilder& action(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ArgKind::String,
                   [fn](T& t, const ActionArg& a) { (t.*fn)(std::get<std::string>(a)); });
    }

  private:
    TypeBuilder& add(std::string name, ArgKind kind, std::function<void(T&, const ActionArg&)> call) {
        info_.actions.push_back(
            {std::move(name), kind,
             [call = std::move(call)](Component& c, const ActionArg& a) { call(static_cast<T&>(c), a); }});
        return *this;
    }
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->create = [] { return std::make_unique<T>(); };
    types_.push_back(std::move(info));
    return TypeBuilder<T>(*types_.back());
}

}  // namespace golazor

/// Registers a component or controller class under its own name. Follow it with a body that
/// lists the designer values and actions on `type`:
///     GOLAZOR_REGISTER(MenuController) { type.field("paused", &MenuController::paused); }
#define GOLAZOR_REGISTER(Class)                                                \
    static void golazorDescribe##Class(::golazor::TypeBuilder<Class>& type);   \
    [[maybe_unused]] static const bool golazor_registered_##Class = [] {       \
        auto builder = ::golazor::TypeRegistry::instance().add<Class>(#Class); \
        golazorDescribe##Class(builder);                                       \
        return true;                                                           \
    }();                                                                       \
    static void golazorDescribe##Class([[maybe_unused]] ::golazor::TypeBuilder<Class>& type)

#include "platform/core/field_codec.h"
