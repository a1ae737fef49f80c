#pragma once

#include "platform/core/controller.h"
#include "platform/core/registry.h"

namespace golazor {

class Animator;
class SoundSource;

/// True when `z` lies strictly between `near` and `far`: an enemy acts only inside its band of
/// world z, never on its edges.
bool insideBand(float z, float near, float far);
/// Puts `enemy` at the world x of `player`, keeping its height and its place along the course.
void keepToLane(SceneObject& enemy, const SceneObject& player);

/// An enemy of a course section that rides with its section towards the player, keeping to the
/// player's lane when `is_follow`, and acts once the section has brought it into its band of
/// world z. Its kind says the band and the act:
///   a kicker kicks between z 2 and 3: its body stops counting and the kick's wider hit volume
///     (child 0 of its child "Collider"), hidden until then, sweeps at the player instead;
///   a dasher dashes between z 4 and 5, as the dash covers the ground between: its body stops
///     counting, while its hit volume, shown from the start, does the harm.
/// The loose ball knocks it down; the pass marker "Start" sets it up again.
class CourseEnemyController : public Controller {
  public:
    enum class Kind { Kicker, Dasher };

    /// The enemy's animator, with the bool "Kick" and the triggers "Die" and (a dasher's) "Dash";
    /// set in the scene.
    Ref<Animator> anim;
    /// Keeps to the player's lane until the act; set in the scene.
    bool is_follow = false;

  private:
    /// True from the act until the next Restart.
    bool is_kick = false;
    /// "Player", found at onCreated.
    Ref<SceneObject> player;
    /// The act's hit volume: child 0 of the child "Collider".
    Ref<SceneObject> collider_aux;
    /// The act's sound ("Sound_hurricane_kick", "Sound_dash_enemy"), found at onStarted.
    Ref<SoundSource> sound_act;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onPhysicsStep() override;
    void onTriggerEntered(Collider& other) override;

    /// Knocked down by the ball: falls ("Die"), and the act's hit volume harms no more.
    void Die();
    /// Ready for the next pass: an obstacle again, standing; a kicker's hit volume hidden, a
    /// dasher's shown.
    void Restart();

  protected:
    explicit CourseEnemyController(Kind kind) : kind_(kind) {}

  private:
    void act();

    Kind kind_;
};

/// The kicker, as the scenes name it.
class EnemyController : public CourseEnemyController {
  public:
    EnemyController() : CourseEnemyController(Kind::Kicker) {}
};

/// The designer values and actions of every kind of course enemy, listed once.
template <class C>
void describeCourseEnemy(TypeBuilder<C>& type) {
    type.template field<Ref<Animator>>("anim", &C::anim)
        .template field<bool>("is_follow", &C::is_follow)
        .action("Die", &C::Die)
        .action("Restart", &C::Restart);
}

}  // namespace golazor
