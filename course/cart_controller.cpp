#include "course/cart_controller.h"

#include "course/alert_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace golazor {

GOLAZOR_REGISTER(CartController) {
    type.field("speed", &CartController::speed);
}

namespace {

// The boxes of the display jump straight up, kilogram units per second.
constexpr glm::vec3 kBoxImpulse{0.0f, 5.0f, 0.0f};

}  // namespace

// Only the ball by its exact name: the player, or the loose balls of the display, pass through.
void CartController::onTriggerEntered(Collider& other) {
    if (!active || other.object().name() != "Ball") return;
    crash();
}

// The course multiplier does not touch the cart: a speed dash does not make it run faster.
void CartController::onFrame() {
    object().setPosition(rushStep(object().position(), speed, time().deltaTime()));
}

void CartController::crash() {
    find("Sound_break").get<SoundSource>().play();
    active = false;
    scene().destroy(find("Vallas"));
    SceneObject& boxes = find("Estructura");
    SceneObject& balls = find("Balls_other");
    for (SceneObject* box : boxes.children()) box->get<RigidBody>().setFree();
    for (SceneObject* ball : balls.children()) ball->get<RigidBody>().setFree();
    for (SceneObject* box : boxes.children()) box->get<RigidBody>().addImpulse(kBoxImpulse);
    // Each ball its own way: up by 1 to 7, and as much forward as sideways, -5 to 4.
    for (SceneObject* ball : balls.children()) {
        const float h = static_cast<float>(random().range(1, 8));
        const float l = static_cast<float>(random().range(-5, 5));
        ball->get<RigidBody>().addImpulse(glm::vec3(l, h, l));
    }
}

}  // namespace golazor
