#include "player/pointer_controller.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/ui/slider.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(PointerController) {
    type.field("speed", &PointerController::speed)
        .field("active", &PointerController::active)
        .field("can_move", &PointerController::can_move)
        .field("vignette_intense", &PointerController::vignette_intense)
        .field("anim", &PointerController::anim)
        .field("ball", &PointerController::ball)
        .field("player", &PointerController::player)
        .field("index_current", &PointerController::index_current)
        .field("shoots", &PointerController::shoots)
        .action("Activate", &PointerController::Activate)
        .action("Shoot", &PointerController::Shoot)
        .action("ToggleRotation", &PointerController::ToggleRotation);
}

namespace {

// Input gain, world units per second at full input: with slow motion, and without.
constexpr float kGainSlowmo = 100.0f;
constexpr float kGainNormal = 30.0f;
// Fraction per second of scaled time at which the vignette approaches its target.
constexpr float kVignetteRate = 30.0f;

}  // namespace

void PointerController::onCreated() {
    if (Camera* main = mainCamera(scene())) vignette = {main->vignetteSetting(), *main};
}

void PointerController::onFrame() {
    if (!active) return;
    const float t = time().deltaTime();
    if (can_move) {
        move(t);
        if (input().padPressed(PadButton::X)) Shoot();
    }
    approachVignette(t);
}

void PointerController::move(float t) {
    PlayerController& p = use(player, "player");
    const bool classic = p.mode == "Classic";
    float gain = p.can_slowmo ? kGainSlowmo : kGainNormal;
    if (classic) gain /= 3.0f;
    float h = input().axisRaw("Horizontal");
    float v = input().axisRaw("Vertical");
    if (const float joystick = p.GetJoystick("Horizontal"); joystick != 0.0f) h = joystick;
    if (const float joystick = p.GetJoystick("Vertical"); joystick != 0.0f) v = joystick;
    const float s = use(p.SliderSensitivity, "player.SliderSensitivity").value;

    const float vy = is_rotate || classic ? 0.0f : v * s * gain * t;
    const float dx = h * s * gain * t;
    const glm::vec3 at = object().position();
    const float x = at.x + dx * speed;
    // The range is tested on the step's end, so a step that would leave it is refused whole;
    // a frame that also moves vertically is carried out even past the range.
    if ((dx < 0.0f && x > kLimitLeft) || (dx > 0.0f && x < kLimitRight) || vy != 0.0f)
        object().setPosition({x, at.y + vy * speed, at.z});
}

void PointerController::approachVignette(float t) {
    // A profile without a vignette has nothing to darken.
    if (!vignette) return;
    vignette->intensity +=
        (vignette_intense - vignette->intensity) * std::clamp(kVignetteRate * t, 0.0f, 1.0f);
}

void PointerController::Activate() {
    active = true;
    if (use(player, "player").can_slowmo) PointerTimeout2();
}

void PointerController::Shoot() {
    PlayerController& p = use(player, "player");
    BallMoveController& b = use(ball, "ball");
    b.powerup = p.powerup;
    shoots += 1;
    // Stamina is spent; it recovers in the player's frame routine once the ball is back.
    if (p.can_slowmo) {
        p.stamina_percent = 360.0f;
        p.stamina_full = false;
    }
    p.PlaySoundKick();
    use(anim, "anim").SetBool("Kick2", true);
    time().setTimeScale(1.0f);
    p.has_ball = false;
    b.object().setLocalPosition(BallMoveController::kKickSpot);
    b.free = true;
    b.active = false;
    b.pos = object().position();
    vignette_intense = 0.0f;
    b.speed = 5.0f;
    can_move = false;
    ShootTimeout();
}

void PointerController::ToggleRotation(bool rotate) {
    is_rotate = rotate;
    object().setRotation(rotate ? glm::angleAxis(kTilt, glm::vec3(1.0f, 0.0f, 0.0f))
                                : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

Sequence PointerController::ShootTimeout() {
    co_await seconds(0.1f);
    use(anim, "anim").SetBool("Kick2", false);
    co_await seconds(0.9f);
    if (use(player, "player").show_pointer) player->TogglePointer();
}

Sequence PointerController::PointerTimeout2() {
    // 4 s of real time at the slow-motion time scale 0.1.
    co_await seconds(0.4f);
    if (time().timeScale() != 1.0f) use(player, "player").TogglePointer();
}

}  // namespace golazor
