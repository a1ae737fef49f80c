/*
 * Scatters the child objects sideways at start and again whenever the trigger meets "Start", with
 * a separate random draw for each child.
 */
#include "course/tress_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(TressController) {
    type.action("Restart", &TressController::Restart);
}

namespace {

constexpr float kTreeLeft = -3.1f;
constexpr float kTreeRight = 1.1f;

}  // namespace

void TressController::onStarted() {
    Restart();
}

void TressController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start") Restart();
}

void TressController::Restart() {
    for (SceneObject* tree : object().children()) {
        // The whole position is read and written back so that only x changes. It is a world
        // position, so the range stays put wherever the parent stands.
        glm::vec3 at = tree->position();
        at.x = random().range(kTreeLeft, kTreeRight);
        tree->setPosition(at);
    }
}

}  // namespace golazor
