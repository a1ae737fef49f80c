/*
 * Moves the main camera by steering a single target point, new_pos. Start-up looks up the scene's
 * objects, restores the stored view and applies it. After that the view, follow and fall methods
 * mostly write new_pos and speed, and onPhysicsStep does the gliding, so a method that must cut at
 * once also sets the object's position itself. Rotation is never glided, only set. Short sequences
 * later bring speed, the shake flag and the fall's depth back, and they share those fields with
 * the methods that start them.
 */
#include "classic/camera_controller.h"

#include <algorithm>

#include "classic/destination_player_controller.h"
#include "classic/enemy_row_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/custom_post_processing.h"

namespace golazor {

GOLAZOR_REGISTER(CameraController) {
    type.field("speed", &CameraController::speed)
        .field("new_pos", &CameraController::new_pos)
        .field("follow_ball", &CameraController::follow_ball)
        .field("follow_obj", &CameraController::follow_obj)
        .field("is_shaking", &CameraController::is_shaking)
        .field("shaking", &CameraController::shaking)
        .field("cam_index", &CameraController::cam_index)
        .action("ChangeCamera", &CameraController::ChangeCamera)
        .action("SetCamera", &CameraController::SetCamera)
        .action("SetCameraPlayer", &CameraController::SetCameraPlayer)
        .action("SetCameraBall", &CameraController::SetCameraBall)
        .action("FixCamBigHit", &CameraController::FixCamBigHit)
        .action("Shake", &CameraController::Shake)
        .action("ClassicFall", &CameraController::ClassicFall)
        .action("Restart", &CameraController::Restart);
}

namespace {

// The low view's placement, the same in every scene; also where the big kick and the boss's
// last asteroid put the high view.
constexpr glm::vec3 kLowPos{0.69f, 0.43f, -8.9f};
constexpr glm::vec3 kHighPosClassic{0.69f, 3.72f, -9.31f};
constexpr glm::vec3 kHighPosCourse{0.69f, 5.3f, -9.7f};
constexpr float kHighTilt = 45.784f;

// The Classic fall pulls back to this z, and settles at the low view's z or at -9.7 otherwise,
// also in the Classic high view whose own z is -9.31.
constexpr float kFallBackZ = -26.0f;
constexpr float kFallLowZ = -8.9f;
constexpr float kFallHighZ = -9.7f;
constexpr float kFallBloom = 20.0f;

// The following object is looked at from this far behind; each step raises the time scale.
constexpr glm::vec3 kObjectOffset{0.0f, 0.0f, -7.0f};
constexpr float kTimeScaleRise = 0.005f;
constexpr glm::vec3 kBallOffset{0.0f, 0.0f, -0.5f};

// Builds a rotation about the x axis alone, from an angle in degrees.
glm::quat tiltX(float degrees) {
    return quatFromEuler(glm::vec3(degrees, 0.0f, 0.0f));
}

// One placement of a display object per view.
struct Placement {
    glm::vec3 position;
    float tilt;
};
constexpr Placement kFlamesLow{{-0.2f, -0.37f, 3.32f}, -156.608f};
constexpr Placement kFlamesHigh{{-0.2f, 1.87f, 3.89f}, -282.424f};
constexpr Placement kLifeLow{{0.0f, 1.608f, 0.04f}, 0.0f};
constexpr Placement kLifeHigh{{0.0f, 0.7f, -0.5f}, 90.0f};
constexpr glm::vec3 kLifeScaleLow{1.0f, 1.0f, 1.0f};
constexpr glm::vec3 kLifeScaleHigh{4.0f, 4.0f, 1.0f};

// Position and rotation are relative to the object's parent, so the constants above hold wherever
// that parent stands.
void placeLocal(SceneObject& object, const Placement& placement) {
    object.setLocalPosition(placement.position);
    object.setLocalRotation(tiltX(placement.tilt));
}

// A uniform point inside the unit sphere, by rejection (about half the draws are kept).
glm::vec3 insideUnitSphere(Random& random) {
    for (;;) {
        glm::vec3 p(random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f));
        // Points outside the sphere are thrown away rather than scaled onto it, which would crowd
        // the surface. For example (0.9, 0.9, 0) has a squared length of 1.62 and is drawn again.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace

CameraController& mainCameraRig(Scene& scene) {
    return findMainCamera(scene).object().get<CameraController>();
}

void CameraController::onStarted() {
    ball = &find("Ball");
    // Read before anything here moves the camera; Restart and SetCameraPlayer return to this
    // point.
    pos_start = object().position();
    // Has to come before SetCamera, which ends in player().SetLimits() and would throw a
    // LookupError without the controller.
    player_controller = &find("Player").get<PlayerController>();
    sound_camera = &find("Sound_cam").get<SoundSource>();
    fire = tryFind("DrippingFlamesCam");
    life = tryFind("Life");
    // Clears the ball following. The start position it aims at is replaced by the view's own
    // target in SetCamera below.
    SetCameraPlayer();
    const int stored = prefs().getInt("cam");
    // Views are numbered from 1, so a stored 0 falls back to the low view.
    cam_index = stored == 0 ? 1 : stored;
    SetCamera();
}

void CameraController::onPhysicsStep() {
    if (follow_ball) new_pos = ball->position() + kBallOffset;
    // Checked after the ball, so a live followed object wins when both modes are on.
    if (followedAlive()) {
        new_pos = follow_obj->position() + kObjectOffset;
        // Fifty steps add 0.25 to the time scale. This class never lowers it again.
        time().setTimeScale(time().timeScale() + kTimeScaleRise);
    }
    // The camera covers a fraction of the remaining way, so it slows down as it gets closer. At
    // speed 7 and a 0.02 s step f is 0.14, and a gap of 1 unit shrinks to 0.86. The upper clamp
    // keeps a large product from carrying the camera past the target.
    const float f = std::clamp(speed * time().deltaTime(), 0.0f, 1.0f);
    glm::vec3 position = object().position();
    position += (new_pos - position) * f;
    // The jolt goes into the position and not into new_pos, so the glide pulls the camera back
    // towards an undisturbed target.
    if (is_shaking) position += insideUnitSphere(random()) * shaking;
    object().setPosition(position);
}

void CameraController::onFrame() {
    if (input().keyPressed(Key::C) || input().padPressed(PadButton::RightBumper)) ChangeCamera();
}

// The reference reads as empty once the followed object is deleted at the end of its frame;
// from the destroy on, the rig already stops following it.
bool CameraController::followedAlive() {
    return follow_obj && !follow_obj->destroyPending();
}

void CameraController::ChangeCamera() {
    if (!player().is_active || !player().canAct()) return;
    // Cycles 1, 2, 1: from 2 the next value would be 3, which wraps to 1.
    cam_index = cam_index + 1 >= 3 ? 1 : cam_index + 1;
    prefs().setInt("cam", cam_index);
    if (player().show_pointer) player().TogglePointer();
    sound_camera->play();
    // The glide is hurried for the switch only. After two seconds at 7 almost nothing of the way
    // is left, and TimeoutSpeed drops the rate to 1.
    speed = 7.0f;
    TimeoutSpeed();
    SetCamera();
}

void CameraController::SetCamera() {
    // Refreshed before placeView, which picks heights and display objects by scene name.
    scene = sceneName();
    // Any other index leaves cam_pos and cam_rot as they were.
    if (cam_index == 1 || cam_index == 2) placeView(cam_index);
    new_pos = cam_pos;
    // The rotation snaps while the position glides.
    object().setRotation(cam_rot);
    // Comes last, once cam_index and the view's placement are settled.
    player().SetLimits();
}

void CameraController::placeView(int index) {
    const bool high = index == 2;
    if (high) {
        cam_rot = tiltX(kHighTilt);
        if (scene == "Classic")
            cam_pos = kHighPosClassic;
        else if (scene == "Endless" || scene == "Inferno")
            cam_pos = kHighPosCourse;
    } else {
        cam_rot = tiltX(0.0f);
        cam_pos = kLowPos;
    }
    // The image effect belongs to the low view; FixCamBigHit switches it on again when it drops
    // the camera there.
    setImageEffect(!high);
    find("Pointer").get<PointerController>().ToggleRotation(high);
    placeDisplayObjects(high);
}

void CameraController::placeDisplayObjects(bool high) {
    // The flames and the hearts are optional and skipped when absent, while the stamina ring below
    // is looked up with find in every scene.
    if (fire) placeLocal(*fire, high ? kFlamesHigh : kFlamesLow);
    if (life) {
        placeLocal(*life, high ? kLifeHigh : kLifeLow);
        life->setLocalScale(high ? kLifeScaleHigh : kLifeScaleLow);
    }
    if (scene == "Endless") {
        if (SceneObject* ceiling = tryFind("Tendalia_techo")) ceiling->child(0).setActive(!high);
    } else if (scene == "Inferno") {
        find("Heart").setRotation(tiltX(high ? 30.0f : 0.0f));
    }
    SceneObject& ring = find("CircleStamina");
    ring.setLocalScale(glm::vec3(high ? 0.5f : 0.08f));
    ring.setRotation(tiltX(high ? 90.0f : 0.0f));
}

void CameraController::setImageEffect(bool enabled) {
    object().get<CustomPostProcessing>().enabled = enabled;
}

void CameraController::SetCameraPlayer() {
    follow_ball = false;
    new_pos = pos_start;
}

void CameraController::SetCameraBall() {
    speed = 10.0f;
    // Speed and flag are enough here, because the next physics step takes the target from the
    // ball.
    follow_ball = true;
}

void CameraController::SetCameraObject(SceneObject* obj) {
    // The Inferno high view cuts to the low placement first, so the glide towards the object
    // starts from there. cam_index stays 2, and new_pos is left to the next physics step.
    if (cam_index == 2 && scene == "Inferno") {
        cam_pos = kLowPos;
        cam_rot = tiltX(0.0f);
        object().setPosition(cam_pos);
        object().setRotation(cam_rot);
    }
    follow_obj = obj;
    speed = 3.0f;
}

void CameraController::FixCamBigHit() {
    if (cam_index != 2) return;
    // The target moves along with the position; otherwise the next physics steps would glide the
    // camera back up to the high view.
    new_pos = kLowPos;
    cam_rot = tiltX(0.0f);
    object().setPosition(new_pos);
    object().setRotation(cam_rot);
    setImageEffect(true);
}

void CameraController::Shake() {
    is_shaking = true;
    ShakeTimeout();
}

void CameraController::ClassicFall() {
    // Only the depth changes, so the camera keeps its sideways and vertical target during the
    // pull-back.
    new_pos.z = kFallBackZ;
    TimeoutClassicFall();
}

void CameraController::Restart() {
    // new_pos is untouched, so the following steps glide on from here to the current target.
    object().setPosition(pos_start);
}

PlayerController& CameraController::player() const {
    if (!player_controller) throw LookupError("CameraController: no PlayerController of 'Player' yet");
    return *player_controller;
}

DestinationPlayerController& CameraController::friendHit() {
    // Looked up on demand because only the Classic fall uses it; scenes that never run the fall
    // need no such object.
    if (!Friend_hit) Friend_hit = &find("Friend_hit").get<DestinationPlayerController>();
    return *Friend_hit;
}

// A scene whose camera profile has no bloom stops the step here, like a missing object.
void CameraController::setBloom(float intensity) const {
    EffectSetting* bloom = player().bloom;
    if (!bloom) throw LookupError("CameraController: the player's bloom setting is missing");
    bloom->intensity = intensity;
}

Sequence CameraController::TimeoutSpeed() {
    co_await seconds(2.0f);
    speed = 1.0f;
}

// Overlapping shakes end one second after the first: its timeout clears the flag for all.
Sequence CameraController::ShakeTimeout() {
    co_await seconds(1.0f);
    is_shaking = false;
}

Sequence CameraController::TimeoutClassicFall() {
    friendHit().HideActionButton();
    setBloom(kFallBloom);
    // At speed 4 and 0.02 s steps the camera covers 8% of the remaining way per step. In the 0.5 s
    // below, a fall from z -8.9 gets to about -23.9, not quite to -26.
    speed = 4.0f;
    find("Enem_row").get<EnemyRowController>().Randomize();
    co_await seconds(0.5f);
    setBloom(0.0f);
    // Sends the camera forward again; the action button returns one second later, 1.5 s after the
    // fall began.
    new_pos.z = cam_index == 1 ? kFallLowZ : kFallHighZ;
    speed = 4.0f;
    co_await seconds(1.0f);
    friendHit().ShowActionButton();
}

}  // namespace golazor
