#include "course/item_controller.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(ItemController) {
    type.field("speed", &ItemController::speed);
}

namespace {

// The item turns about the world's downward axis through its own position.
constexpr glm::vec3 kSpinAxis{0.0f, -1.0f, 0.0f};

}  // namespace

void ItemController::onLateFrame() {
    const float degrees = speed * time().deltaTime();
    object().setRotation(glm::angleAxis(glm::radians(degrees), kSpinAxis) * object().rotation());
}

// Only the exact name counts: the player's own shapes ("Player_Roll", ...) pass through.
void ItemController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Player") scene().destroy(object());
}

}  // namespace golazor
