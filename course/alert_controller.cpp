/*
 * Moves a hazard along -z every frame with no end point of its own; a contact with the ball or
 * "Start" returns it to the position saved at start, and the rush begins again.
 */
#include "course/alert_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(AlertController) {}

namespace {

// World units per second.
constexpr float kAlertSpeed = 10.0f;

}  // namespace

glm::vec3 rushStep(const glm::vec3& position, float speed, float seconds) {
    // At speed 10 a frame of 0.02 s moves 0.2 units; a frame of 2 s asks for 20 but stops at the
    // target, 10 away.
    return moveTowards(position, position - glm::vec3(0.0f, 0.0f, speed), speed * seconds);
}

void AlertController::onStarted() {
    pos_default = object().position();
}

// The ball counts by its name alone, held or free.
void AlertController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (name == "Ball" || name == "Start") object().setPosition(pos_default);
}

void AlertController::onFrame() {
    object().setPosition(rushStep(object().position(), kAlertSpeed, time().deltaTime()));
}

}  // namespace golazor
