#include "platform/core/controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"

namespace golazor {

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}

const std::string& Component::typeName() const {
    static const std::string unknown;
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
    return engine().time();
}
PreferenceStore& Controller::prefs() const {
    return engine().prefs();
}
Device& Controller::device() const {
    return engine().device();
}
Input& Controller::input() const {
    return engine().input();
}
Random& Controller::random() const {
    return engine().random();
}
const std::string& Controller::sceneName() const {
    return scene().name();
}

void Controller::missingReference(const char* field) const {
    throw LookupError(typeName() + "." + field + " is not set, or what it named was destroyed, on '" +
                      object().path() + "'");
}

}  // namespace golazor
