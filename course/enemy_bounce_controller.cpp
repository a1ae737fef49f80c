#include "course/enemy_bounce_controller.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyBounceController) {
    type.field("speed", &EnemyBounceController::speed)
        .field("active", &EnemyBounceController::active)
        .action("Restart", &EnemyBounceController::Restart);
}

namespace {

// However long a frame, a pacer takes no longer stride than this, world units.
constexpr float kMaxStride = 1.0f;

}  // namespace

void EnemyBounceController::onStarted() {
    Restart();
}

// The markers turn even a pacer that stands still, so it sets off the right way once active.
void EnemyBounceController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (name == "Cube_start")
        to_right = true;
    else if (name == "Cube_end")
        to_right = false;
    else if (name == "Start" && active)
        pickDirection();
}

void EnemyBounceController::onLateFrame() {
    if (!active) return;
    const float stride = std::min(speed * time().deltaTime(), kMaxStride);
    glm::vec3 at = object().position();
    at.x += to_right ? stride : -stride;
    object().setPosition(at);
}

void EnemyBounceController::Restart() {
    if (active) pickDirection();
}

void EnemyBounceController::pickDirection() {
    to_right = random().range(0, 2) != 0;
}

}  // namespace golazor
