#pragma once

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class Animator;
class Slider;

/// The boss of "Inferno", on "Titan". Only asteroids hurt it: each one that a shot sends back
/// into its face costs `damage` of the bar; below 0.6 the fire of "Wallfire" burns, and at 0 the
/// boss dies, the run is stored and "Stats" follows 14 s later.
class TitanController : public Controller {
  public:
    /// The life bar "EnemyLifeSlider", looked up at start; its value is the life left (0 to 1).
    Ref<Slider> EnemyLifeSlider;
    /// Life lost per asteroid hit, a fraction of the bar; set in the scene.
    float damage = 0.0f;

    void onStarted() override;
    /// After the fall: turns the camera down onto the fallen boss.
    void onFrame() override;

    /// One asteroid in the face.
    void Hit();
    /// Life back to full (the player's full revive), fire out.
    void Refill();
    /// Starts the death's pause before "Stats".
    void Die();

  private:
    /// The boss's own animator, with the bool "Die".
    Ref<Animator> anim;

    /// True once the camera frames the fall, until "Stats".
    bool framing_ = false;

    void die();
    void showWallfire(bool shown) const;
    void showWin() const;

    Sequence HeadEffectTimeout();
    Sequence DieTimeout();
    Sequence FrameTheFall();
};

}  // namespace golazor
