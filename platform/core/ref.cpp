/*
 * Fetches the life flag a Ref watches: a component shares that of its object, so both expire
 * together, and a scene hands out that of its root.
 */
#include "platform/core/ref.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace golazor::ref_detail {

std::shared_ptr<ObjectLife> lifeOf(const SceneObject& object) {
    return object.life();
}

std::shared_ptr<ObjectLife> lifeOf(const Component& component) {
    return component.object().life();
}

std::shared_ptr<ObjectLife> lifeOf(const Scene& scene) {
    return scene.life();
}

void throwGone() {
    throw LookupError("a reference whose target was destroyed");
}

}  // namespace golazor::ref_detail
