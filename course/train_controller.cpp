#include "course/train_controller.h"

#include <glm/glm.hpp>

#include "course/fence_controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "player/ball_move_controller.h"

namespace golazor {

GOLAZOR_REGISTER(TrainController) {}

namespace {

// Up and away from the player, world axes, kilogram units per second: a light car flies, a heavy
// one only tips.
constexpr glm::vec3 kKnockImpulse{0.0f, 5.0f, 5.0f};

}  // namespace

void TrainController::onStarted() {
    rb = &object().get<RigidBody>();
}

// A plain shot, or the ball still at the player's feet, leaves the car standing.
void TrainController::onTriggerEntered(Collider& other) {
    SceneObject& ball = other.object();
    if (!isLooseBall(ball, true) || ball.get<BallMoveController>().powerup != "bomb") return;
    RigidBody& body = use(rb, "rb");
    body.setFree();
    body.addImpulse(kKnockImpulse);
}

}  // namespace golazor
