#pragma once

#include "platform/core/controller.h"

namespace golazor {

class Animator;
class SoundSource;

/// The dasher of a course section. Like the kicker it rides with its section, keeping to the
/// player's lane when `is_follow`, but it acts earlier, between z 4 and 5: it dashes at the player
/// and its body stops counting, while its hit volume (child 0 of its child "Collider"), shown
/// from the start, does the harm. The loose ball knocks it down and hides the hit volume; the
/// pass marker "Start" sets it up again.
class EnemyDashController : public Controller {
  public:
    /// The enemy's animator, with the triggers "Dash" and "Die" and the bool "Kick"; set in the
    /// scene.
    Ref<Animator> anim;
    /// Keeps to the player's lane until the dash; set in the scene.
    bool is_follow = false;

  private:
    /// True from the dash until the next Restart.
    bool is_kick = false;
    /// "Player", found at onCreated.
    Ref<SceneObject> player;
    /// The dash's hit volume: child 0 of the child "Collider".
    Ref<SceneObject> collider_aux;
    /// "Sound_dash_enemy", found at onStarted.
    Ref<SoundSource> sound_dash;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onPhysicsStep() override;
    void onTriggerEntered(Collider& other) override;

    /// Knocked down by the ball: falls ("Die") and its hit volume is hidden.
    void Die();
    /// Ready for the next pass: an obstacle again, its hit volume shown.
    void Restart();

  private:
    void startDash();
};

}  // namespace golazor
