#include "course/heart_controller.h"

#include <glm/glm.hpp>

#include "course/fence_controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(HeartController) {
    type.field("speed", &HeartController::speed)
        .field("active", &HeartController::active)
        .action("Activate", &HeartController::Activate);
}

namespace {

// The heart flies at this height towards the player's feet in x and z.
constexpr float kFlightY = 0.5f;
// Where a collected heart waits, out of sight, for its next release.
constexpr glm::vec3 kParked{0.0f, -10.0f, 0.0f};

}  // namespace

void HeartController::onStarted() {
    player = &find("Player");
}

// The target is taken anew every step, so the heart follows a player who moves.
void HeartController::onPhysicsStep() {
    if (!active) return;
    const glm::vec3 feet = use(player, "player").position();
    const glm::vec3 target{feet.x, kFlightY, feet.z};
    object().setPosition(moveTowards(object().position(), target, speed * time().deltaTime()));
}

// Any of the player's shapes collects it ("Player", "Player_Roll", ...).
void HeartController::onTriggerEntered(Collider& other) {
    if (!nameContains(other.object().name(), "Player")) return;
    use(player, "player").get<PlayerController>().SumLife();
    active = false;
    object().setPosition(kParked);
}

void HeartController::Activate() {
    active = true;
}

}  // namespace golazor
