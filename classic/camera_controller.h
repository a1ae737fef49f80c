#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class DestinationPlayerController;
class PlayerController;
class SoundSource;

/// The camera rig on the main camera of every playing scene: a low view (1) and a high view (2)
/// the player switches between, a target the camera glides to every physics step, the follow
/// modes, the shake on damage and the Classic fall. The fields stand in the record's own order.
class CameraController : public Controller {
  private:
    /// "Ball".
    Ref<SceneObject> ball;

  public:
    /// Approach rate: the camera covers speed × fixed step (clamped to 0..1) of the remaining way
    /// to `new_pos` per physics step. The game sets 1, 3, 4, 7, 10 and 0.0001.
    float speed = 1.0f;
    /// Target position, world units.
    glm::vec3 new_pos{0.0f};
    /// While true the target follows the ball.
    bool follow_ball = false;
    /// While set and alive the target follows this object and the time scale rises every step.
    Ref<SceneObject> follow_obj;
    /// While true every physics step adds a random jolt of up to `shaking` world units.
    bool is_shaking = false;
    /// Jolt size in world units; set in the scene.
    float shaking = 0.0f;

  private:
    /// The camera's world position at start.
    glm::vec3 pos_start{0.0f};

  public:
    /// The view: 1 (low, level) or 2 (high, tilted down). Read by the player, the teammate, the
    /// round reset and the asteroids.
    int cam_index = 1;

  private:
    /// Target position of the current view.
    glm::vec3 cam_pos{0.0f};
    /// Rotation of the current view.
    glm::quat cam_rot{1.0f, 0.0f, 0.0f, 0.0f};
    /// The controller of "Player".
    Ref<PlayerController> player_controller;
    /// "Sound_cam".
    Ref<SoundSource> sound_camera;
    /// "DrippingFlamesCam", the flames overlay in front of the camera; may be absent.
    Ref<SceneObject> fire;
    /// "Life", the hearts display; may be absent.
    Ref<SceneObject> life;
    /// The teammate on "Friend_hit", looked up the first time it is needed.
    Ref<DestinationPlayerController> Friend_hit;
    /// Name of the active scene, refreshed by SetCamera.
    std::string scene;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onPhysicsStep() override;
    void onFrame() override;

    /// Switches to the other view and stores it as "cam"; refused while the player is not active.
    void ChangeCamera();
    /// Applies the view of `cam_index`: the placements of the rig's display objects, the target,
    /// the rotation (at once) and the player's lane limits.
    void SetCamera();
    /// Back to the player's start: stops following the ball and aims at the start position.
    void SetCameraPlayer();
    /// Follows the ball fast (speed 10), after a big kick.
    void SetCameraBall();
    /// Follows `obj` 7 units behind it at speed 3 while the time scale rises 0.005 per physics
    /// step; `obj` may be destroyed meanwhile, which ends the following.
    void SetCameraObject(SceneObject* obj);
    /// In view 2, drops to the low placement at once for the big kick at goal.
    void FixCamBigHit();
    /// Shakes for 1 second of scaled time.
    void Shake();
    /// Pulls the camera far back for 0.5 s with a red-out and a new defender layout.
    void ClassicFall();
    /// Puts the camera at its start position at once.
    void Restart();

  private:
    void placeView(int index);
    void placeDisplayObjects(bool high);
    void setImageEffect(bool enabled);
    PlayerController& player() const;
    DestinationPlayerController& friendHit();
    void setBloom(float intensity) const;
    bool followedAlive();

    Sequence TimeoutSpeed();
    Sequence ShakeTimeout();
    Sequence TimeoutClassicFall();
};

/// The rig on the scene's main camera; throws LookupError when there is no main camera or it
/// carries no rig.
CameraController& mainCameraRig(Scene& scene);

}  // namespace golazor
