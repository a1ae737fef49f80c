// The player's actions: jump, roll, aim mode, the big kick and the collision shapes.

#include "classic/camera_controller.h"
#include "course/obstacle_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/custom_post_processing.h"

namespace golazor {

namespace {
// The body's constraints while on the ground: position y and every rotation frozen.
constexpr int kPlayerConstraints = RigidBody::kFreezePositionY | RigidBody::kFreezeRotation;
// Upward impulse of the double jump, in the body's mass units.
constexpr float kDoubleJumpImpulse = 2.5f;
// World height where the double jump lands.
constexpr float kLandingHeight = -0.6960974f;
}  // namespace

// The on-screen buttons may still be pressed behind a panel that failed to cover them; the
// keys are read only while the game runs.
bool PlayerController::canAct() const {
    return !is_dead && time().timeScale() != 0.0f;
}

void PlayerController::Jump() {
    if (!can_jump || !is_active || !canAct()) return;
    if (show_pointer) TogglePointer();
    use(ball, "ball").Return();
    sound("Sound_jump").play();
    // The ball cannot touch anything during the jump.
    find("Ball").get<Collider>().setEnabled(false);
    is_active = false;
    ActiveTimeout(0.4f);
    bool two = false;
    if (powerup == "jump") {
        use(anim, "anim").SetTrigger("Jump2");
        ColliderJump2Timeout();
        UpdatePowerup();
        two = true;
    } else {
        use(anim, "anim").SetTrigger("Jump");
        SetPlayerCollider("jump");
    }
    TimeoutJump(two);
}

void PlayerController::Roll() {
    if (!can_roll || !is_active || !canAct()) return;
    if (show_pointer) TogglePointer();
    use(ball, "ball").Return();
    use(anim, "anim").SetTrigger("Roll");
    SetPlayerCollider("roll");
    is_active = false;
    // Rolling puts the fire out.
    if (in_flames) {
        in_flames = false;
        timer_flames_current = 0.0f;
        FireTimeout();
    }
    float t = 0.8f;
    // A roll that comes from damage only hurts: no dash, no use of the power-up spent.
    if (is_damaged) {
        sound("Sound_hurt" + std::to_string(random().range(1, 3))).play();
    } else if (powerup == "speed") {
        dash();
        t = 1.0f;
    } else {
        sound("Sound_roll").play();
    }
    ActiveTimeout(t);
}

// The speed dash: stamina refilled at once and the course 2.5 times as fast until TimeoutSpeed.
void PlayerController::dash() {
    UpdatePowerup();
    stamina_percent = 0.0f;
    sound("Sound_stamina").stop();
    stamina_full = true;
    setArc(360.0f);
    if (use(cam, "cam").cam_index == 1) use(ball, "ball").ChangeChromatic(1);
    sound("Sound_dash").play();
    find("Player/Effect").child(0).setActive(true);
    find("Obstacles").get<ObstacleController>().multiplier = 2.5f;
    TimeoutSpeed();
}

void PlayerController::ButtonAction() {
    if (!has_ball || !stamina_full || !canAct()) return;
    if (show_pointer)
        use(pointer, "pointer").Shoot();
    else
        TogglePointer();
}

void PlayerController::TogglePointer() {
    if (!is_active) return;
    if (show_pointer)
        closePointer();
    else if (can_shoot && canAct())
        openPointer();
}

void PlayerController::closePointer() {
    can_move = true;
    show_pointer = false;
    time().setTimeScale(1.0f);
    PointerController& aim = use(pointer, "pointer");
    // Without a vignette in the profile there is nothing to switch off; the rest goes on.
    if (aim.vignette) aim.vignette->intensity = 0.0f;
    aim.active = false;
    // The high view keeps the image effect off.
    if (use(cam, "cam").cam_index == 1) imageEffect().enabled = true;
    use(point, "point").setActive(false);
}

void PlayerController::openPointer() {
    imageEffect().enabled = false;
    sound("Sound_target").play();
    use(point, "point").setActive(true);
    SceneObject& pointer_object = find("Pointer");
    // With slow motion the pointer starts from its first place; without, it keeps its last x.
    if (can_slowmo) pointer_object.setPosition(pointer_default);
    pointer_object.setPosition(pointerPlacement(pointer_object.position()));
    show_pointer = true;
    PointerController& aim = use(pointer, "pointer");
    aim.index_current += 1;
    can_move = false;
    aim.Activate();
    aim.vignette_intense = 0.6f;
    aim.can_move = true;
    time().setTimeScale(can_slowmo ? 0.1f : 1.0f);
}

// Where the pointer shows when aim mode opens, by camera view and mode; x always stays.
glm::vec3 PlayerController::pointerPlacement(glm::vec3 at) const {
    const int view = use(cam, "cam").cam_index;
    if (view == 2 && mode == "Classic") {
        at.y = 0.78f;
        at.z = -3.9f;
    } else if (view == 2 && mode == "Endless") {
        at.y = 0.7f;
    } else if (view == 1 && mode == "Classic") {
        at.y = 0.69f;
        at.z = -3.0f;
    }
    return at;
}

void PlayerController::BigHit() {
    use(ball, "ball").Hit();
    use(anim, "anim").SetTrigger("Kick");
    PlaySoundKick();
}

// The three kick sounds follow in turn; the first of a run is the first or the second.
void PlayerController::PlaySoundKick() {
    if (sound_kick == 0) {
        sound("Sound_kick1").play();
        sound_kick = 1;
    } else if (sound_kick == 1) {
        sound("Sound_kick2").play();
        sound_kick = 2;
    } else {
        sound("Sound_kick3").play();
        sound_kick = 0;
    }
}

// Every timeout begun here runs to its end, so a second change within 1 s is undone by the
// first one's timeout.
void PlayerController::SetPlayerCollider(const std::string& action) {
    int shape = 0;
    if (action == "roll")
        shape = 1;
    else if (action == "jump")
        shape = 2;
    else if (action == "jump2")
        shape = 3;
    if (shape != 0) ColliderTimeout();
    SceneObject& colliders = find("Player_colliders");
    for (SceneObject* child : colliders.children()) child->setActive(false);
    colliders.child(shape).setActive(true);
}

Sequence PlayerController::ActiveTimeout(float t) {
    co_await seconds(t);
    is_active = true;
}

Sequence PlayerController::ColliderTimeout() {
    co_await seconds(1.0f);
    SetPlayerCollider("default");
}

Sequence PlayerController::ColliderJump2Timeout() {
    co_await seconds(0.5f);
    SetPlayerCollider("jump2");
}

// The double jump frees the body for 0.5 s, lifts it with an impulse and lands it exactly at
// the pitch height.
Sequence PlayerController::TimeoutJump(bool two) {
    if (two) {
        co_await seconds(0.2f);
        use(rb, "rb").setFree();
        use(rb, "rb").addImpulse({0.0f, kDoubleJumpImpulse, 0.0f});
        co_await seconds(0.5f);
        use(rb, "rb").constraints = kPlayerConstraints;
        const glm::vec3 local = object().localPosition();
        object().setPosition({local.x, kLandingHeight, local.z});
    } else {
        co_await seconds(0.5f);
    }
    find("Ball").get<Collider>().setEnabled(true);
}

Sequence PlayerController::FireTimeout() {
    co_await seconds(0.5f);
    find("FlameRopa").child(0).setActive(false);
    sound("Sound_burn").pause();
}

Sequence PlayerController::TimeoutSpeed() {
    co_await seconds(0.8f);
    find("Player/Effect").child(0).setActive(false);
    use(ball, "ball").ChangeChromatic(0);
    ObstacleController& obstacles = find("Obstacles").get<ObstacleController>();
    obstacles.multiplier = obstacles.multiplier_aux;
    invencible = false;
}

}  // namespace golazor
