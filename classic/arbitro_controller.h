#pragma once

#include "platform/core/controller.h"

namespace golazor {

class Animator;
class SoundSource;

/// The referee: whistles once per pass of its section when it crosses z 3 to 4, may keep level
/// with the player sideways, and falls over when the free ball hits it.
class ArbitroController : public Controller {
  public:
    /// Animator with the bool "Arbitro" and the trigger "Die"; set in the scene.
    Ref<Animator> anim;
    /// Keeps its world x on the player's until it has whistled; set in the scene.
    bool is_follow = false;

  private:
    /// Has whistled in this pass of its section.
    bool is_Arbitro = false;
    /// "Player".
    Ref<SceneObject> player;
    /// "Sound_arbitro".
    Ref<SoundSource> sound_Arbitro;

  public:
    /// World z band, exclusive at both ends, in which the referee whistles.
    static constexpr float kWhistleNear = 3.0f;
    static constexpr float kWhistleFar = 4.0f;

    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onPhysicsStep() override;
    void onTriggerEntered(Collider& other) override;

    /// Re-armed at "Start": tagged "Obstacle", ready to whistle again.
    void Restart();
    /// Hit by the ball: stops whistling, falls over, plays the hit and death sounds.
    void Die();
};

}  // namespace golazor
