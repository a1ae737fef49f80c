/*
 * Sets the player up, runs its frame loop and looks after the sensitivity panel. onCreated
 * resolves the camera, bloom and joystick; onStarted then collects the scene objects and the
 * stored sensitivity that the frame loop relies on. While time runs, each frame burns, recovers
 * stamina, steers and finally reads the action keys, which lead into Jump, Roll, ButtonAction and
 * TogglePointer. Those share state with this code: Roll ends the burning, a dash refills the
 * stamina, and aim mode clears `can_move` to stop the steering.
 */
#include "player/player_controller.h"

#include "classic/camera_controller.h"
#include "classic/share_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/input/input.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "player/ball_move_controller.h"
#include "player/pointer_controller.h"
#include "shell/custom_post_processing.h"

namespace golazor {

GOLAZOR_REGISTER(PlayerController) {
    type.field("speed", &PlayerController::speed)
        .field("anim", &PlayerController::anim)
        .field("ball", &PlayerController::ball)
        .field("pointer", &PlayerController::pointer)
        .field("can_move", &PlayerController::can_move)
        .field("show_pointer", &PlayerController::show_pointer)
        .field("has_ball", &PlayerController::has_ball)
        .field("in_flames", &PlayerController::in_flames)
        .field("life_total", &PlayerController::life_total)
        .field("is_dead", &PlayerController::is_dead)
        .field("stamina_full", &PlayerController::stamina_full)
        .field("stamina_percent", &PlayerController::stamina_percent)
        .field("can_slowmo", &PlayerController::can_slowmo)
        .field("rounds", &PlayerController::rounds)
        .field("total_rounds", &PlayerController::total_rounds)
        .field("total_shoots_goal", &PlayerController::total_shoots_goal)
        .field("SliderSensitivity", &PlayerController::SliderSensitivity)
        .field("is_active", &PlayerController::is_active)
        .field("score", &PlayerController::score)
        .field("shoots_perfect", &PlayerController::shoots_perfect)
        .field("powerup", &PlayerController::powerup)
        .field("powerup_total", &PlayerController::powerup_total)
        .field("powerup_total_default", &PlayerController::powerup_total_default)
        .field("mode", &PlayerController::mode)
        .field("can_shoot", &PlayerController::can_shoot)
        .field("can_jump", &PlayerController::can_jump)
        .field("can_roll", &PlayerController::can_roll)
        .field("total_failed", &PlayerController::total_failed)
        .field("classic_failed", &PlayerController::classic_failed)
        .field("classic_adventage", &PlayerController::classic_adventage)
        .field("share_controller", &PlayerController::share_controller)
        .action("SetLimits", &PlayerController::SetLimits)
        .action("ShowSensitivity", &PlayerController::ShowSensitivity)
        .action("HideSensitivity", &PlayerController::HideSensitivity)
        .action("UpdateSliderSensitivityInfo", &PlayerController::UpdateSliderSensitivityInfo)
        .action("SliderSensitivityChange", &PlayerController::SliderSensitivityChange)
        .action("SliderSensitivityRestart", &PlayerController::SliderSensitivityRestart)
        .action("Jump", &PlayerController::Jump)
        .action("Roll", &PlayerController::Roll)
        .action("ButtonAction", &PlayerController::ButtonAction)
        .action("TogglePointer", &PlayerController::TogglePointer)
        .action("BigHit", &PlayerController::BigHit)
        .action("PlaySoundKick", &PlayerController::PlaySoundKick)
        .action("SetPlayerCollider", &PlayerController::SetPlayerCollider)
        .action("Hit", &PlayerController::Hit)
        .action("SumLife", &PlayerController::SumLife)
        .action("SetPowerup", &PlayerController::SetPowerup)
        .action("UpdatePowerup", &PlayerController::UpdatePowerup)
        .action("DisablePowerup", &PlayerController::DisablePowerup)
        .action("ButtonPowerup", &PlayerController::ButtonPowerup)
        .action("Revive", &PlayerController::Revive)
        .action("Restart", &PlayerController::Restart)
        .action("SaveStats", &PlayerController::SaveStats);
}

// Lane limits of the two camera views, world x.
namespace {
// The high view widens the lane by 0.2 on each side, from about 2.30 to 2.70 units.
constexpr float kLimitLowLeft = -0.48275781f;
constexpr float kLimitLowRight = 1.81603503f;
constexpr float kLimitHighLeft = -0.68275779f;
constexpr float kLimitHighRight = 2.01603508f;
// Out of view, but still active so that look-ups and the slider keep working.
constexpr float kHiddenPanelY = -10000.0f;
}  // namespace

void PlayerController::onCreated() {
    cam = &mainCameraRig(scene());
    // Optional: the tolerant look-up lets a scene without this object start normally.
    if (SceneObject* share = tryFind("ShareController")) share_controller = &share->get<ShareController>();
    Camera& main = findMainCamera(scene());
    bloom = {main.bloomSetting(), main};
    // The joystick is looked up after its variant is switched on, so it is found; the other
    // variant's field stays empty.
    if (prefs().getInt("FixedJoystick") == 1) {
        // The variants are told apart by their order under Canvas, child 0 fixed and child 1
        // floating, so reordering those children would switch on the wrong one.
        find("Canvas").child(0).setActive(true);
        joystickFixed = &find("FixedJoystick").get<Joystick>();
    } else {
        find("Canvas").child(1).setActive(true);
        joystickFloating = &find("FloatingJoystick").get<Joystick>();
    }
}

void PlayerController::onStarted() {
    can_shoot = true;
    // The scene's name doubles as the game mode. Comparisons with "Classic" and "Endless", here
    // and in pointerPlacement, stop matching if a scene is renamed.
    mode = sceneName();
    Log::write("player mode " + mode);
    prefs().setString("Mode", mode);
    is_active = true;
    life_total = life_max;
    has_ball = true;
    rb = &object().get<RigidBody>();
    // Only the child is hidden. "Pointer" itself stays active, so that later look-ups by name,
    // such as the one in openPointer, still find it.
    point = &find("Pointer").child(0);
    point->setActive(false);
    SliderSensitivity_obj = &find("Sensitivity");
    SliderSensitivity = &find("SliderSensitivity").get<Slider>();
    float sensitivity = prefs().getFloat("SliderSensitivity");
    // 0 means it was never stored: the first start ever.
    if (sensitivity == 0.0f) {
        prefs().setFloat("SliderSensitivity", 1.0f);
        sensitivity = 1.0f;
    }
    SliderSensitivity->setValue(sensitivity);
    // Must be saved before HideSensitivity moves the panel away: hiding reuses this x and z, and
    // ShowSensitivity returns the panel to exactly this place.
    sensitivity_pos_start = SliderSensitivity_obj->position();
    HideSensitivity();
    // Gives 0 or 1, as the upper bound is excluded. Starting from 1, PlaySoundKick plays the
    // second sound, then the third, then the first.
    sound_kick = random().range(0, 2);
    pointer_default = find("Pointer").position();
    CircleStamina = &find("CircleStamina").get<MeshRenderer>();
    // Needs the renderer found just above; 360 draws the closed ring that stands for full stamina.
    setArc(360.0f);
    pos_start = object().position();
    // On a first run the tutorial, which starts in the same frame in no fixed order, may have
    // hidden the on-screen buttons already: they are taken hidden or shown.
    if (mode == "Endless") {
        auto image = [&](std::string_view name) -> Image* {
            SceneObject* button = scene().tryFindAny(name);
            if (!button) throw LookupError("'" + std::string(name) + "' not found in scene '" + mode + "'");
            return &button->get<Image>();
        };
        // Filled in Endless mode only, so code that uses these three images has to allow for the
        // other modes.
        ButtonActionImage = image("ButtonAction");
        ButtonJumpImage = image("ButtonJump");
        ButtonRollImage = image("ButtonRoll");
    }
}

void PlayerController::onFrame() {
    // Paused: no key does anything, nothing burns or recovers.
    if (time().timeScale() == 0.0f) return;
    // The order matters within a frame: stamina that fills up now already permits an action below,
    // while aim mode opened by a key below stops the steering only from the next frame.
    tickFlames();
    recoverStamina();
    if (can_move) steer();
    readActionInputs();
}

// Counts scaled time, so the 0.1 time scale of slow-motion aiming makes the burn ten times slower.
// The timer restarts from zero at each hit and drops any overshoot; hits repeat until something
// clears `in_flames`, as Roll does.
void PlayerController::tickFlames() {
    if (!in_flames) return;
    timer_flames_current += time().deltaTime();
    if (timer_flames_current >= timer_flames_max) {
        timer_flames_current = 0.0f;
        Hit();
    }
}

// The ring shrinks from a full circle to nothing in 2.4 s of scaled time, and only while the
// ball is at the feet.
void PlayerController::recoverStamina() {
    // Losing the ball pauses the recovery without resetting it; the ring goes on from the same
    // angle when the ball is back.
    if (stamina_full || !has_ball) return;
    // The exact comparison starts the sound once, on the first step, because the subtraction below
    // then leaves 360. A new recovery therefore has to begin at exactly 360. At 150 degrees per
    // second, a 0.02 s frame takes it to 357.
    if (stamina_percent == 360.0f) sound("Sound_stamina").play();
    stamina_percent -= stamina_fill * time().deltaTime();
    // A step rarely lands on zero exactly, hence the test for zero or less. The ring then jumps
    // from nearly empty to the closed circle, while `stamina_percent` itself stays at or below
    // zero.
    if (stamina_percent <= 0.0f) {
        sound("Sound_stamina").stop();
        stamina_full = true;
        setArc(360.0f);
    } else {
        setArc(stamina_percent);
    }
}

// A deflected joystick replaces the keyboard or gamepad axis, and a centred one leaves that axis
// in charge. With the axis at 1, the high view's factor 1.5 and a sensitivity of 0.8, the result
// is 1.2 times `speed`.
void PlayerController::steer() {
    h = input().axis("Horizontal");
    float j = GetJoystick("Horizontal");
    if (j == 0.0f) j = h;
    h = j * multiplier_h * use(SliderSensitivity, "SliderSensitivity").value;
    // The limit is tested before the step, so one frame's step may end slightly beyond it.
    const glm::vec3 position = object().position();
    // Each limit blocks only the outward direction, so a player beyond it can still steer back. In
    // the low view, at x = 1.85, right is refused and left works. The test reads world x but the
    // step follows the object's right axis, so both agree only while that axis points along +x.
    if ((h < 0.0f && position.x > limit_h1) || (h > 0.0f && position.x < limit_h2))
        use(rb, "rb").movePosition(position + object().right() * h * speed * time().deltaTime());
}

void PlayerController::readActionInputs() {
    const Input& in = input();
    // Jump comes first: when it is accepted it clears `is_active`, so a roll pressed in the same
    // frame is refused.
    if (in.keyPressed(Key::Space) || in.padPressed(PadButton::Y)) Jump();
    // While aim mode is open gamepad X shoots instead (the pointer reads it).
    if (!show_pointer && (in.keyPressed(Key::Q) || in.padPressed(PadButton::X))) Roll();
    if (in.keyPressed(Key::E)) ButtonAction();
    const bool shoulder = in.padPressed(PadButton::LeftBumper) || in.padPressed(PadButton::LeftTrigger);
    // With slow motion, aiming needs full stamina; without it, having the ball is enough to open
    // the pointer.
    if (has_ball && shoulder && (!can_slowmo || stamina_full)) TogglePointer();
}

// Also serves the ball's steered flight. Any argument other than "Horizontal" returns the vertical
// axis. The stored choice has to match the one onCreated saw, since only that variant's field was
// filled.
float PlayerController::GetJoystick(std::string_view type) {
    // The stored choice is read anew each time; it only changes in the settings scene.
    const Joystick& joystick = prefs().getInt("FixedJoystick") == 1
                                   ? use(joystickFixed, "joystickFixed")
                                   : use(joystickFloating, "joystickFloating");
    return type == "Horizontal" ? joystick.horizontal : joystick.vertical;
}

void PlayerController::SetLimits() {
    if (use(cam, "cam").cam_index == 1) {
        multiplier_h = 1.0f;
        limit_h1 = kLimitLowLeft;
        limit_h2 = kLimitLowRight;
    } else {
        multiplier_h = 1.5f;
        limit_h1 = kLimitHighLeft;
        limit_h2 = kLimitHighRight;
    }
}

void PlayerController::HideSensitivity() {
    use(SliderSensitivity_obj, "SliderSensitivity_obj")
        .setPosition({sensitivity_pos_start.x, kHiddenPanelY, sensitivity_pos_start.z});
}

void PlayerController::ShowSensitivity() {
    use(SliderSensitivity_obj, "SliderSensitivity_obj").setPosition(sensitivity_pos_start);
    UpdateSliderSensitivityInfo();
}

// The label's own text comes from the scene, in the scene's language.
void PlayerController::UpdateSliderSensitivityInfo() {
    const std::string& caption = find("TextJoystickSensitivityLabel").get<Label>().text;
    // Shows the stored value, not the slider's, so a change has to be stored before this runs.
    find("TextJoystickSensitivity").get<Label>().text =
        caption + ": " + floatText(prefs().getFloat("SliderSensitivity"));
}

// The stored sensitivity always has one decimal: 0.45 becomes 0.4 and 0.55 becomes 0.6 (ties
// go to the even tenth).
void PlayerController::SliderSensitivityChange() {
    // Snaps to tenths: 0.73 becomes 7.3, rounds to 7 and is written back as 0.7, which also moves
    // the slider's handle. A value already on a tenth stays there, so running this twice does no
    // harm.
    const float tenths = find("SliderSensitivity").get<Slider>().value * 10.0f;
    const float v = static_cast<float>(roundHalfEven(tenths)) * 0.1f;
    use(SliderSensitivity, "SliderSensitivity").setValue(v);
    prefs().setFloat("SliderSensitivity", v);
    UpdateSliderSensitivityInfo();
}

void PlayerController::SliderSensitivityRestart() {
    find("SliderSensitivity").get<Slider>().setValue(1.0f);
    // Moving the slider alone would not be sure to store the value or refresh the label; this call
    // does both.
    SliderSensitivityChange();
}

// Looks the object up by name on every call, so names that callers assemble, such as
// "Sound_hurt1", must exist in the scene.
SoundSource& PlayerController::sound(std::string_view name) const {
    return find(name).get<SoundSource>();
}

// The effect is a component of the main camera's own object; aim mode switches it off and, in the
// low view, on again when it closes.
CustomPostProcessing& PlayerController::imageEffect() const {
    return findMainCamera(scene()).object().get<CustomPostProcessing>();
}

void PlayerController::setArc(float degrees) {
    // Written to the shared material, so anything else drawn with that material shows the same
    // arc.
    use(CircleStamina, "CircleStamina").sharedMaterial().setFloat("_Arc2", degrees);
}

}  // namespace golazor
