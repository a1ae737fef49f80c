#include "player/ball_move_controller.h"

#include <algorithm>
#include <cmath>

#include "classic/camera_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/slider.h"
#include "player/ball_controller.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(BallMoveController) {
    type.field("control_speed", &BallMoveController::control_speed)
        .field("ball_speed", &BallMoveController::ball_speed)
        .field("speed", &BallMoveController::speed)
        .field("forward", &BallMoveController::forward)
        .field("push", &BallMoveController::push)
        .field("active", &BallMoveController::active)
        .field("before_kick", &BallMoveController::before_kick)
        .field("after_kick", &BallMoveController::after_kick)
        .field("follow_kick", &BallMoveController::follow_kick)
        .field("free", &BallMoveController::free)
        .field("pos", &BallMoveController::pos)
        .field("ball", &BallMoveController::ball)
        .field("player", &BallMoveController::player)
        .field("distortion", &BallMoveController::distortion)
        .field("distortion_speed", &BallMoveController::distortion_speed)
        .field("powerup", &BallMoveController::powerup)
        .action("Restart", &BallMoveController::Restart)
        .action("Return", &BallMoveController::Return)
        .action("Hit", &BallMoveController::Hit)
        .action("Forward", &BallMoveController::Forward)
        .action("ChangeChromatic", &BallMoveController::ChangeChromatic);
}

namespace {

// Mesh spin rates, degrees per second: going back, and going forward.
constexpr int kSpinBack = 800;
constexpr int kSpinForward = 1000;
// Height band of the steered flight, world y.
constexpr float kFlightTop = 1.3f;
constexpr float kFlightBottom = 0.186f;

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

void BallMoveController::onCreated() {
    cam = &mainCameraRig(scene());
    Camera& main = findMainCamera(scene());
    lensDistortion = {main.lensDistortionSetting(), main};
    chromaticAberration = {main.chromaticAberrationSetting(), main};
}

void BallMoveController::onStarted() {
    forward = true;
    active = true;
    pos_start = object().position();
    aberration_enabled = GetSDKLevel() > 28 || GetSDKLevel() == 0;
}

void BallMoveController::onFrame() {
    const float dt = time().deltaTime();
    stepPhase(dt);
    if (!follow_kick) object().setLocalPosition(moveTowards(object().localPosition(), pos, speed * dt));
    // Once detached, the step above and this one act on the same coordinates: a free ball closes
    // in on its target by up to twice speed × frame time.
    if (free) {
        object().setParent(nullptr);
        object().setPosition(moveTowards(object().position(), pos, speed * dt));
    }
    stepImageEffects(dt);
}

void BallMoveController::stepPhase(float dt) {
    if (active) {
        stepDribble();
    } else if (before_kick) {
        stepWindUp();
    } else if (after_kick) {
        pos = kKickFlightTarget;
        // A copy starts in every frame of the fast flight, and none is ever stopped.
        FollowTimeout();
    } else if (follow_kick) {
        stepSteeredFlight(dt);
    }
}

void BallMoveController::stepDribble() {
    const float target_z = push ? kPushPoint.z : forward ? kFrontPoint.z : kBackPoint.z;
    pos = glm::vec3(kBackPoint.x, kBackPoint.y, target_z);
    // The step lands exactly on its target, so these exact comparisons of the position before
    // this frame's move do hold at the turning points.
    const float z = object().localPosition().z;
    if (z == kFrontPoint.z) {
        forward = false;
        use(ball, "ball").speed = kSpinBack;
    }
    if (z == kBackPoint.z) {
        speed = 1.0f;
        forward = true;
        use(ball, "ball").speed = kSpinForward;
    }
    if (z == kPushPoint.z) {
        forward = false;
        push = false;
        use(ball, "ball").speed = kSpinBack;
    }
}

void BallMoveController::stepWindUp() {
    use(player, "player").can_move = false;
    pos = kKickSpot;
    const glm::vec3 player_at = find("Player").position();
    object().setPosition({player_at.x, pos_start.y, pos_start.z});
    // A copy starts in every frame of the wind-up, and none is ever stopped.
    KickTimeout();
}

void BallMoveController::stepSteeredFlight(float dt) {
    PlayerController& p = use(player, "player");
    float h = input().axis("Horizontal");
    float v = input().axis("Vertical");
    if (const float joystick = p.GetJoystick("Horizontal"); joystick != 0.0f) h = joystick;
    if (const float joystick = p.GetJoystick("Vertical"); joystick != 0.0f) v = joystick;
    const float sensitivity = use(p.SliderSensitivity, "player.SliderSensitivity").value;
    h *= 3.0f * sensitivity;
    v *= 3.0f * sensitivity;

    // Without slow motion the ball squashes along the way it is steered.
    if (!p.can_slowmo) {
        const glm::vec3 squash(std::abs(h) > std::abs(v) && h != 0.0f ? 0.5f : 1.0f,
                               std::abs(h) < std::abs(v) && v != 0.0f ? 0.5f : 1.0f, 1.0f);
        object().setLocalScale(moveTowards(object().localScale(), squash, 3.0f * dt));
    }

    const glm::vec3 at = object().position();
    const float reach = control_speed * dt;
    float y = at.y + v * reach;
    if (y > kFlightTop && v > 0.0f)
        y = kFlightTop;
    else if (y < kFlightBottom && v < 0.0f)
        y = kFlightBottom;
    const glm::vec3 target(at.x + h * reach, y, at.z + ball_speed * reach);
    object().setPosition(moveTowards(at, target, reach));
}

void BallMoveController::stepImageEffects(float dt) {
    if (!aberration_enabled || !lensDistortion) return;
    lensDistortion->intensity +=
        (distortion - lensDistortion->intensity) * std::clamp(distortion_speed * dt, 0.0f, 1.0f);
    if (chromaticAberration)
        chromaticAberration->intensity +=
            (chromaticAberration_intense - chromaticAberration->intensity) * std::clamp(dt, 0.0f, 1.0f);
}

void BallMoveController::onTriggerEntered(Collider& other) {
    SceneObject& touched = other.object();
    const std::string& name = touched.name();
    if (name == "Pointer") {
        contactSteps(touched);
    } else if (touched.compareTag("Obstacle") && free && !contains(name, "nohit")) {
        hitObstacle(touched);
    } else if (contains(name, "Player") && !free && !use(player, "player").has_ball) {
        // The ball is back at the player's feet.
        speed = 1.0f;
        player->has_ball = true;
        player->classic_failed = false;
    } else if (name == "Pasillo" && free) {
        // The free ball passes a defender row's corridor: a perfect pass is possible for a moment.
        use(player, "player").classic_adventage = true;
        CountdownAdventage();
    }
}

void BallMoveController::hitObstacle(SceneObject& touched) {
    // A "bomb" obstacle only counts for a ball that carries the bomb; otherwise the ball flies on.
    bool counted = false;
    if (!contains(touched.name(), "bomb") || powerup == "bomb") {
        touched.setTag("Untagged");
        hit_obstacle = true;
        counted = true;
    }
    PlayerController& p = use(player, "player");
    if (p.powerup == "bomb") p.UpdatePowerup();
    if (counted) contactSteps(touched);
}

void BallMoveController::contactSteps(SceneObject& touched) {
    find("Pointer").child(0).setActive(false);
    if (powerup == "bomb") {
        if (hit_obstacle) {
            SoundSource& sound = find("Sound_bomb").get<SoundSource>();
            if (!sound.isPlaying()) sound.play();
            // The explosion shows on the obstacle; without "Ball_Effect" there is none to show.
            if (SceneObject* effect = tryFind("Ball_Effect")) {
                effect->setParent(&touched);
                effect->child(0).setActive(true);
            }
        }
        CountdownPowerup();
    }
    CountdownReturn(&touched);
}

void BallMoveController::Restart() {
    object().setPosition(pos_start);
    object().setParent(&find("Player"));
    speed = 1.0f;
    distortion = 0.0f;
    chromaticAberration_intense = 0.0f;
    if (lensDistortion) lensDistortion->intensity = 0.0f;
    if (chromaticAberration) chromaticAberration->intensity = 0.0f;
    active = true;
    follow_kick = false;
    free = false;
    object().setLocalScale(glm::vec3(1.0f));
}

void BallMoveController::Return() {
    free = false;
    if (hit_obstacle) {
        speed = 30.0f;
        hit_obstacle = false;
    } else {
        speed = 7.0f;
    }
    object().setParent(&find("Player"));
    active = true;
}

void BallMoveController::Hit() {
    use(cam, "cam").FixCamBigHit();
    forward = false;
    active = false;
    before_kick = true;
    free = true;
}

void BallMoveController::Forward() {
    forward = true;
    push = true;
}

void BallMoveController::ChangeChromatic(int value) {
    distortion = value == 1 ? -80.0f : 0.0f;
    distortion_speed = value == 1 ? 20.0f : 2.0f;
}

// On Android this is the static int SDK_INT of android.os.Build$VERSION; the device layer
// answers 0 everywhere else.
int BallMoveController::GetSDKLevel() {
    return device().sdkLevel();
}

Sequence BallMoveController::KickTimeout() {
    co_await seconds(0.4f);
    speed = 50.0f;
    before_kick = false;
    after_kick = true;
    use(ball, "ball").speed = kSpinForward;
    distortion = -80.0f;
    distortion_speed = 20.0f;
    co_await seconds(0.1f);
    use(cam, "cam").SetCameraBall();
    co_await seconds(1.0f);
    chromaticAberration_intense = 1.0f;
    distortion = 0.0f;
    distortion_speed = 0.5f;
}

Sequence BallMoveController::FollowTimeout() {
    co_await seconds(1.0f);
    after_kick = false;
    follow_kick = true;
    free = false;
}

Sequence BallMoveController::CountdownReturn(Ref<SceneObject> touched) {
    co_await seconds(0.1f);
    Return();
    // Both objects are held across a wait, and either may have been destroyed by then.
    if (Ref<SceneObject> effect = tryFind("Ball_Effect")) {
        co_await seconds(0.5f);
        if (!effect) throw LookupError("Ball_Effect was destroyed");
        effect->setParent(&object());
        effect->setLocalPosition(glm::vec3(0.0f));
        effect->child(0).setActive(false);
    }
    co_await seconds(0.5f);
    // Whatever was touched gets the tag back, the pointer included.
    if (!touched) throw LookupError("the object the ball touched was destroyed");
    touched->setTag("Obstacle");
}

Sequence BallMoveController::CountdownPowerup() {
    co_await seconds(0.2f);
    powerup = "";
}

Sequence BallMoveController::CountdownAdventage() {
    co_await seconds(0.5f);
    use(player, "player").classic_adventage = false;
}

}  // namespace golazor
