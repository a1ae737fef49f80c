#pragma once

#include <string>

#include "platform/core/controller.h"
#include "platform/core/registry.h"

namespace golazor {

class PlayerController;

/// The power-up trolley. Rolling into it, or hitting it with the loose ball, hands out the next
/// power-up of its own cycle (bomb, speed, jump) once per pass; the pass marker "Start" brings a
/// fresh trolley model and arms it again.
class CarritoObstacleController : public Controller {
  public:
    /// The trolley's look, made anew below the trolley at every pass; set in the scene.
    TemplateRef model;

  private:
    /// Child 0 of "ButtonPowerup": the power-up button, shown with the power-up's sprite.
    Ref<SceneObject> powerup;
    /// The player's controller on "Player".
    Ref<PlayerController> player;
    /// Armed: the next contact of this pass may hand out a power-up.
    bool active = false;
    /// Where the cycle stands: 1 "bomb", 2 "speed", 3 "jump"; the award advances it first.
    int rand = 1;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;

    /// A fresh model in place of the old one, tagged "Obstacle" and armed.
    void Restart();

  private:
    /// Hands out the next power-up of the cycle; a bomb hit by the ball is worth one use more.
    void award(bool by_ball);
};

}  // namespace golazor
