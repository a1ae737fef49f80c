#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class Animator;
class BallMoveController;
class PlayerController;
class RigidBody;
class TitanController;

/// One of the asteroids of "Inferno" (children of "Asteroids"): thrown from its start on the
/// boss's side, it tumbles towards the player as an obstacle and is thrown again when it passes
/// "Start". A kicked ball sends it back into the boss's face; "Asteroid4", the heart asteroid,
/// then releases the heart when the player is down to his last life. The shot that will kill the
/// boss starts the finale: the others vanish, the player freezes and the camera follows it.
class AsteroidController : public Controller {
  public:
    /// The asteroid's animator, with the bool "Hit"; set in the scene.
    Ref<Animator> anim;

    void onStarted() override;
    void onFrame() override;
    void onTriggerEntered(Collider& other) override;

    /// Throws the asteroid again from its start.
    void Impulse();
    /// Switches off this controller and the asteroid's sphere collider.
    void Disable();

  private:
    /// World position at start; every throw starts here.
    glm::vec3 pos_start{0.0f};
    Ref<RigidBody> rb;
    /// True while the asteroid flies back to the boss's face.
    bool to_face = false;
    /// The boss's head, "mixamorig_Head".
    Ref<SceneObject> face;
    /// True from a throw until the asteroid has hit the boss.
    bool active = false;
    Ref<TitanController> titan_controller;
    Ref<BallMoveController> ball;
    Ref<PlayerController> player_controller;

    void passedStart();
    void chooseFirstSlot();
    void shot();
    void finale();
    void hitTitan();
    void stop();

    Sequence RecoverTimeout();
    Sequence AsteroidHeartTimeout();
};

}  // namespace golazor
