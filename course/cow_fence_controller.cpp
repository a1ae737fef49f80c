#include "course/cow_fence_controller.h"

#include <glm/glm.hpp>

#include "course/cow_controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(CowFenceController) {
    type.action("Restart", &CowFenceController::Restart);
}

namespace {

// Where the cow stands, in the group's own axes, for the gap at fence piece 2 and at piece 3.
constexpr glm::vec3 kCowAtGap2{-3.44f, -0.2745237f, -1.83f};
constexpr glm::vec3 kCowAtGap3{-1.17f, -0.2745237f, -1.83f};

}  // namespace

void CowFenceController::onStarted() {
    Restart();
}

void CowFenceController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start") Restart();
}

void CowFenceController::Restart() {
    SceneObject& fences = object().find("Fences");
    restartFences(fences);
    const int gap = random().range(2, 4);
    fences.child(gap).setActive(false);
    SceneObject& cow = object().find("Cow");
    cow.get<CowController>().Restart();
    cow.setLocalPosition(gap == 2 ? kCowAtGap2 : kCowAtGap3);
}

}  // namespace golazor
