/*
 * Gives components and controllers their way to the rest of the engine, by going from the
 * component to its object, then to the scene and on to the scene's engine or host. Nothing is
 * cached, so these calls need a component that is already attached to an object.
 */
#include "platform/core/controller.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_host.h"

namespace golazor {

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}

void logLookupFailure(const Component& component, const char* entry, const LookupError& error) {
    Log::write(std::string(error.what()) + " (in " + component.typeName() + "." + entry + " on '" +
               component.object().path() + "')");
}

const std::string& Component::typeName() const {
    static const std::string unknown;
    // typeid gives the most derived type, so an unregistered subclass of a registered type yields
    // the empty name.
    const TypeInfo* info = TypeRegistry::instance().find(std::type_index(typeid(*this)));
    return info ? info->name : unknown;
}

SceneObject& Controller::find(std::string_view path) const {
    return scene().find(path);
}
SceneObject* Controller::tryFind(std::string_view path) const {
    return scene().tryFind(path);
}
Time& Controller::time() const {
    return scene().host().time();
}
PreferenceStore& Controller::prefs() const {
    return scene().host().prefs();
}
Device& Controller::device() const {
    return scene().host().device();
}
Input& Controller::input() const {
    return scene().host().input();
}
Random& Controller::random() const {
    return scene().host().random();
}
const std::string& Controller::sceneName() const {
    return scene().name();
}

// Has to throw, because use() dereferences the pointer right after this call.
void Controller::missingReference(const char* field) const {
    throw LookupError(typeName() + "." + field + " is not set, or what it named was destroyed, on '" +
                      object().path() + "'");
}

}  // namespace golazor
