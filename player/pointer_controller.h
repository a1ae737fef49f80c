#pragma once

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class Animator;
class BallMoveController;
class PlayerController;
struct EffectSetting;

/// The aim target on "Pointer": follows the steering input while aim mode is open, darkens the
/// screen edges, and sends the ball to itself on a shot.
class PointerController : public Controller {
  public:
    // Sideways range of the pointer, world x; a step that would leave it is refused.
    static constexpr float kLimitLeft = -4.345855f;
    static constexpr float kLimitRight = 5.69491f;
    /// Tilt in camera view 2, radians about the x axis (16 degrees).
    static constexpr float kTilt = 0.27925268f;

    /// Pointer speed factor.
    float speed = 0.0f;
    /// Aim mode is open; the pointer runs its frame routine.
    bool active = false;
    /// The pointer follows the input and gamepad X shoots.
    bool can_move = false;
    /// Target vignette intensity: 0.6 while aiming, 0 after a shot.
    float vignette_intense = 0.0f;
    /// The vignette of the main camera's profile; empty when the profile lacks it.
    Ref<EffectSetting> vignette;
    /// Receives the bool "Kick2" (the shooting animation).
    Ref<Animator> anim;
    /// The ball.
    Ref<BallMoveController> ball;
    /// The player.
    Ref<PlayerController> player;
    /// Times aim mode has been opened.
    int index_current = 0;

  private:
    /// The pointer is tilted (camera view 2); vertical aiming is then off.
    bool is_rotate = false;

  public:
    /// Shots in this run.
    int shoots = 0;

    // Entry points, in the order they run.
    void onCreated() override;
    void onFrame() override;

    /// Opens aim mode; with slow motion also starts its timeout.
    void Activate();
    /// Sends the ball from the kick spot to the pointer and closes aim mode 1 s later.
    void Shoot();
    /// Tilts the pointer (camera view 2, vertical aiming off) or levels it.
    void ToggleRotation(bool rotate);

  private:
    void move(float t);
    void approachVignette(float t);

    // Delayed sequences, in seconds of scaled time.
    Sequence ShootTimeout();
    // Acts on whatever opening is current when its wait ends.
    Sequence PointerTimeout2();
};

}  // namespace golazor
