#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class BallController;
class CameraController;
class PlayerController;
struct EffectSetting;

/// Where the ball goes: dribbling at the player's feet, free flight to a target and back, and
/// the three phases of the big kick at goal. Also drives the lens distortion and chromatic
/// aberration of the main camera.
class BallMoveController : public Controller {
  public:
    // The dribble's fixed points, local to the player; the kick spot is also the wind-up target
    // (world, the ball being detached then) and where a shot starts (local).
    static constexpr glm::vec3 kBackPoint{0.0f, 0.7760974f, -0.112999916f};
    static constexpr glm::vec3 kFrontPoint{0.0f, 0.7760974f, 0.69329596f};
    static constexpr glm::vec3 kPushPoint{0.0f, 0.7760974f, 0.93329597f};
    static constexpr glm::vec3 kKickSpot{0.0f, 0.7760974f, 0.16229594f};
    /// Target of the big kick's fast flight, world.
    static constexpr glm::vec3 kKickFlightTarget{0.0f, 0.5f, 20.0f};

    /// Speed of the steered flight, world units per second.
    float control_speed = 0.0f;
    /// Forward share of the steered flight's direction (h, v, ball_speed).
    float ball_speed = 0.0f;
    /// Move speed towards `pos`, units per second: 1 dribbling, 7 or 30 returning, 50 in the
    /// big kick, 5 on a shot.
    float speed = 0.0f;
    /// Dribble direction: true = towards the front point.
    bool forward = false;
    /// A push to the far front point is running.
    bool push = false;
    /// Dribbling at the player's feet.
    bool active = false;
    /// Big kick, wind-up phase.
    bool before_kick = false;
    /// Big kick, fast flight phase.
    bool after_kick = false;
    /// Big kick, steered flight phase.
    bool follow_kick = false;
    /// The ball is detached and flies to `pos`.
    bool free = false;
    /// Current target: local to the player while attached, world while detached.
    glm::vec3 pos{0.0f};
    /// The spinning mesh.
    Ref<BallController> ball;

  private:
    /// The camera rig on the main camera, found at onCreated.
    Ref<CameraController> cam;

  public:
    /// The player.
    Ref<PlayerController> player;

  private:
    /// The two image effects are driven (Android 10 and up, and off Android).
    bool aberration_enabled = false;
    /// Of the main camera's post-processing profile, found at onCreated; empty when the profile
    /// lacks it.
    Ref<EffectSetting> chromaticAberration;
    Ref<EffectSetting> lensDistortion;

  public:
    /// Target intensity of the lens distortion (0 to -80).
    float distortion = 0.0f;
    /// Rate of approach to `distortion`, fraction per second.
    float distortion_speed = 0.0f;

  private:
    /// Target intensity of the chromatic aberration (0 to 1).
    float chromaticAberration_intense = 0.0f;
    /// World position at onStarted; where Restart puts the ball.
    glm::vec3 pos_start{0.0f};

  public:
    /// The power-up the current shot carries ("bomb" matters), copied from the player at a shot.
    std::string powerup;

  private:
    /// The free ball knocked out an obstacle on this flight.
    bool hit_obstacle = false;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;
    void onFrame() override;
    void onTriggerEntered(Collider& other) override;

    /// Back to the start position, attached to the player and dribbling.
    void Restart();
    /// Attaches the ball to the player and lets the dribble bring it home (fast).
    void Return();
    /// Begins the big kick: wind-up, fast flight, steered flight.
    void Hit();
    /// Starts a push to the far front point.
    void Forward();
    /// 1 pulls the lens distortion to -80 fast (the speed dash); anything else relaxes it to 0.
    void ChangeChromatic(int value);
    /// The Android SDK level, 0 off Android.
    int GetSDKLevel();

  private:
    // The steps of onFrame's phase choice, and of a contact.
    void stepPhase(float dt);
    void stepDribble();
    void stepWindUp();
    void stepSteeredFlight(float dt);
    void stepImageEffects(float dt);
    void hitObstacle(SceneObject& touched);
    void contactSteps(SceneObject& touched);

    // Delayed sequences, in seconds of scaled time.
    Sequence KickTimeout();
    Sequence FollowTimeout();
    Sequence CountdownReturn(Ref<SceneObject> touched);
    Sequence CountdownPowerup();
    Sequence CountdownAdventage();
};

}  // namespace golazor
