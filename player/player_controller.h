#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class Animator;
class BallMoveController;
class CameraController;
class CustomPostProcessing;
class Image;
class Joystick;
class MeshRenderer;
class PointerController;
class RigidBody;
class ShareController;
class Slider;
class SoundSource;
struct EffectSetting;

/// The player character on "Player", and at the same time the record of the run: hearts, score,
/// power-up, progress counters and the flags the other controllers read and write. The fields
/// stand in the record's own order; the public ones are designer values a scene may set.
class PlayerController : public Controller {
  private:
    /// The physics body of "Player", found at onStarted; moves sideways and carries the double jump.
    Ref<RigidBody> rb;

  public:
    /// Sideways steering speed, world units per second at full input; set in the scene.
    float speed = 0.0f;
    /// The character's animator: triggers "Jump", "Jump2", "Roll", "Kick" and the bool "Die".
    Ref<Animator> anim;
    /// The ball's controller.
    Ref<BallMoveController> ball;
    /// The aim pointer's controller.
    Ref<PointerController> pointer;
    /// Sideways steering allowed.
    bool can_move = false;
    /// Aim mode is open.
    bool show_pointer = false;
    /// The ball is at the player's feet; true at onStarted.
    bool has_ball = false;
    /// The player burns and loses a heart every `timer_flames_max` seconds of scaled time.
    bool in_flames = false;

  private:
    /// Seconds of scaled time burned since the last flame damage.
    float timer_flames_current = 0.0f;
    /// Seconds of burning per flame damage.
    float timer_flames_max = 4.0f;
    /// Child 0 of "Pointer", the visible aim marker; hidden at start.
    Ref<SceneObject> point;
    /// World position of "Pointer" at start; where aim mode with slow motion puts it back.
    glm::vec3 pointer_default{0.0f};
    /// Which kick sound plays next: 0, 1 or 2; drawn as 0 or 1 at start.
    int sound_kick = 0;
    /// Hearts at start and after a full revive.
    int life_max = 3;

  public:
    /// Hearts left, 0 to `life_max`; `life_max` at onStarted.
    int life_total = 0;

  private:
    /// The 0.5 s damage cool-down is running.
    bool is_damaged = false;

  public:
    /// Dead until revived.
    bool is_dead = false;
    /// Bloom of the main camera's post-processing profile, found at onCreated; empty without one.
    Ref<EffectSetting> bloom;

  private:
    /// The stamina ring "CircleStamina"; its material float "_Arc2" is the arc in degrees.
    Ref<MeshRenderer> CircleStamina;

  public:
    /// Stamina available for an aimed shot.
    bool stamina_full = true;
    /// Recovery counter in degrees of arc: 360 right after a shot, counted down to 0.
    float stamina_percent = 360.0f;

  private:
    /// Recovery speed in degrees per second of scaled time.
    float stamina_fill = 150.0f;

  public:
    /// Aim mode runs in slow motion (time scale 0.1) and an aimed shot costs stamina.
    bool can_slowmo = true;
    /// Classic progress count within the current attack.
    int rounds = 0;
    /// Progress count at which the goal opens.
    int total_rounds = 5;
    /// Classic attacks that ended at the goal.
    int total_shoots_goal = 0;

  private:
    /// World position of "Player" at start; where Restart puts the player.
    glm::vec3 pos_start{0.0f};
    /// The joystick of "FixedJoystick" when the stored "FixedJoystick" is 1, else nullptr.
    Ref<Joystick> joystickFixed;
    /// The joystick of "FloatingJoystick" otherwise.
    Ref<Joystick> joystickFloating;

  public:
    /// The sensitivity slider "SliderSensitivity"; its value multiplies every steering and aiming
    /// input.
    Ref<Slider> SliderSensitivity;

  private:
    /// The sensitivity panel "Sensitivity", shown and hidden by moving it.
    Ref<SceneObject> SliderSensitivity_obj;
    /// World position of "Sensitivity" at start: where the panel shows.
    glm::vec3 sensitivity_pos_start{0.0f};

  public:
    /// The player accepts actions; true at onStarted, false while a jump or roll recovers, during
    /// pause and at death.
    bool is_active = false;
    /// Goals in "Classic", sections passed in "Endless".
    float score = 0.0f;
    /// Perfect passes in "Classic".
    int shoots_perfect = 0;

  private:
    /// The camera rig of the main camera, found at onCreated.
    Ref<CameraController> cam;

  public:
    /// Current power-up: "", "bomb", "jump" or "speed".
    std::string powerup;
    /// Uses left of the current power-up.
    int powerup_total = 0;
    /// Uses granted by a new power-up.
    int powerup_total_default = 3;

  private:
    /// While true every trigger contact is ignored.
    bool invencible = false;

  public:
    /// The mode name: the active scene's name at onStarted.
    std::string mode;
    /// Aim mode may be opened; true at onStarted, switched by the teammate.
    bool can_shoot = false;
    /// Jumping allowed; the scene enables it.
    bool can_jump = false;
    /// Rolling allowed; the scene enables it.
    bool can_roll = false;

  private:
    /// On-screen buttons tinted for a power-up ("Endless" only): "ButtonAction" for "bomb",
    /// "ButtonJump" for "jump", "ButtonRoll" for "speed".
    Ref<Image> ButtonActionImage;
    Ref<Image> ButtonJumpImage;
    Ref<Image> ButtonRollImage;

  public:
    /// Consecutive fails in "Classic".
    int total_failed = 0;
    /// The current pass has failed; cleared when the ball comes back.
    bool classic_failed = false;
    /// A perfect pass is possible (the 0.5 s corridor window).
    bool classic_adventage = false;

  private:
    /// Steering input of the current frame.
    float h = 0.0f;
    /// Input multiplier of the current camera view; 0 until SetLimits.
    float multiplier_h = 0.0f;
    /// Left and right lane limits, world x; 0 until SetLimits.
    float limit_h1 = 0.0f;
    float limit_h2 = 0.0f;

  public:
    /// The result grid of "ShareController", found at onCreated when present ("Classic" only).
    Ref<ShareController> share_controller;

    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onFrame() override;

    // Movement and input.

    /// The on-screen joystick's horizontal value for "Horizontal", its vertical value for any
    /// other text; -1 to 1, 0 at rest.
    float GetJoystick(std::string_view type);
    /// Sets the input multiplier and lane limits of the camera rig's current view.
    void SetLimits();
    /// Brings the sensitivity panel into view and refreshes its label.
    void ShowSensitivity();
    /// Moves the sensitivity panel to y -10000, out of view but still active.
    void HideSensitivity();
    /// Writes "<label>: <stored sensitivity>" into "TextJoystickSensitivity".
    void UpdateSliderSensitivityInfo();
    /// Rounds the slider to one decimal (ties to even) and stores it as "SliderSensitivity".
    void SliderSensitivityChange();
    /// Puts the slider back to 1 and stores it.
    void SliderSensitivityRestart();

    // Actions.

    /// False while the game stands still (time scale 0: the match has ended, a panel or the pause
    /// is open) and once the player is dead: no jump, roll, aim, shot or camera change starts then.
    bool canAct() const;
    /// Jumps, or double-jumps with the "jump" power-up; locks actions for 0.4 s.
    void Jump();
    /// Rolls; the speed dash with the "speed" power-up, a hurt roll while damaged.
    void Roll();
    /// Shoots while aim mode is open, otherwise opens it; needs the ball and full stamina.
    void ButtonAction();
    /// Opens or closes aim mode (slow motion at time scale 0.1 when `can_slowmo`).
    void TogglePointer();
    /// The final kick of a Classic attack.
    void BigHit();
    /// Plays the next of the three kick sounds.
    void PlaySoundKick();
    /// Selects the collision shape: "roll", "jump", "jump2" (each for 1 s) or anything else for
    /// the normal one.
    void SetPlayerCollider(const std::string& action);

    // Life, power-ups and the end of the run.

    /// One heart of damage, refused during the 0.5 s cool-down; the last heart starts the game over.
    void Hit();
    /// One heart back, up to `life_max`.
    void SumLife();
    /// Grants `power` with `powerup_total_default` uses and tints its button.
    void SetPowerup(const std::string& power);
    /// Spends one use of the current power-up.
    void UpdatePowerup();
    /// Drops the current power-up and untints the buttons.
    void DisablePowerup();
    /// Uses the current power-up through its action.
    void ButtonPowerup();
    /// Back from game over with 1 heart (the rewarded offer) or 3 (the restart in place).
    void Revive(int hearts);
    /// The end of a Classic round: progress 0, back at the start position, steering on.
    void Restart();
    /// Stores the run's statistics under the keys of the mode.
    void SaveStats();

  private:
    // The steps of onFrame.
    void tickFlames();
    void recoverStamina();
    void steer();
    void readActionInputs();

    // Look-ups; a missing one ends the step like a missing object.
    SoundSource& sound(std::string_view name) const;
    /// The full-screen image effect of the main camera.
    CustomPostProcessing& imageEffect() const;

    // Shared steps of the actions and of the life operations.
    void setArc(float degrees);
    void setHeart(int index, const char* sprite) const;
    void whiteButtons() const;
    void writeDistanceResult() const;
    void die();
    void dash();
    void closePointer();
    void openPointer();
    glm::vec3 pointerPlacement(glm::vec3 at) const;
    void restartRun();
    float runTimer() const;

    // Delayed sequences, in seconds of scaled time.
    Sequence ActiveTimeout(float t);
    Sequence ColliderTimeout();
    Sequence ColliderJump2Timeout();
    Sequence TimeoutJump(bool two);
    Sequence FireTimeout();
    Sequence TimeoutSpeed();
    Sequence DamagedTimeout();
    Sequence GameoverTimeout();
    Sequence ReviveTimeout(int hearts);
};

}  // namespace golazor
