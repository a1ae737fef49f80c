#pragma once

#include "platform/core/controller.h"

namespace golazor {

class Animator;
class SoundSource;

/// True when `z` lies strictly between `near` and `far`: an enemy acts only inside its band of
/// world z, never on its edges.
bool insideBand(float z, float near, float far);
/// Puts `enemy` at the world x of `player`, keeping its height and its place along the course.
void keepToLane(SceneObject& enemy, const SceneObject& player);

/// The kicker of a course section. It rides with its section towards the player, keeping to the
/// player's lane when `is_follow`, and kicks once the section has brought it between z 2 and 3:
/// its body stops counting and the kick's wider hit volume (child 0 of its child "Collider")
/// sweeps at the player instead. The loose ball knocks it down; the pass marker "Start" sets it
/// up again.
class EnemyController : public Controller {
  public:
    /// The enemy's animator, with the bool "Kick" and the trigger "Die"; set in the scene.
    Ref<Animator> anim;
    /// Keeps to the player's lane until the kick; set in the scene.
    bool is_follow = false;

  private:
    /// True from the kick until the next Restart.
    bool is_kick = false;
    /// "Player", found at onCreated.
    Ref<SceneObject> player;
    /// The kick's hit volume: child 0 of the child "Collider", shown only while kicking.
    Ref<SceneObject> collider_aux;
    /// "Sound_hurricane_kick", found at onStarted.
    Ref<SoundSource> sound_kick;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onPhysicsStep() override;
    void onTriggerEntered(Collider& other) override;

    /// Knocked down by the ball: falls ("Die"), the kick's hit volume stops harming.
    void Die();
    /// Ready for the next pass: an obstacle again, standing, the kick's hit volume hidden.
    void Restart();

  private:
    void startKick();
};

}  // namespace golazor
