#include "course/titan_controller.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "classic/camera_controller.h"
#include "course/run_clock_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/loop/engine.h"
#include "platform/loop/time.h"
#include "platform/render/animator.h"
#include "platform/ui/slider.h"
#include "player/player_controller.h"
#include "shell/custom_post_processing.h"

namespace golazor {

GOLAZOR_REGISTER(TitanController) {
    type.field("EnemyLifeSlider", &TitanController::EnemyLifeSlider)
        .field("damage", &TitanController::damage)
        .action("Hit", &TitanController::Hit)
        .action("Refill", &TitanController::Refill)
        .action("Die", &TitanController::Die);
}

namespace {

// Below this much life the boss fights in flames.
constexpr float kSecondPhase = 0.6f;
// How long the face flashes after a hit, seconds of scaled time.
constexpr float kFaceFlash = 2.0f;
// After the death: the bar's frame and the face effect go, then "Stats" comes.
constexpr float kDieFirstWait = 2.0f;
constexpr float kDieSecondWait = 12.0f;
// The boss falls where the finale's camera cannot see it (it is left level at the head's
// height): a moment after the impact the camera glides back and turns down onto the fall, at
// the camera rig's approach rate and as fast again for the turn.
constexpr float kFramingDelay = 0.3f;
constexpr glm::vec3 kFallCameraPos{0.69f, 6.0f, 18.0f};
constexpr float kFallCameraTilt = 18.0f;
constexpr float kFallCameraSpeed = 1.5f;
constexpr float kFallTurnRate = 3.0f;

}  // namespace

void TitanController::onStarted() {
    EnemyLifeSlider = &find("EnemyLifeSlider").get<Slider>();
    // The animator sits on the boss's own object or on its model below it.
    const std::vector<Animator*> animators = object().getInChildren<Animator>();
    if (!animators.empty()) anim = animators.front();
}

// The slider keeps its value within its range, so a hit never takes it below 0, and only a bar
// at exactly 0 is a death: with single-precision steps of 0.2 five hits leave a tiny rest.
void TitanController::Hit() {
    Slider& bar = use(EnemyLifeSlider, "EnemyLifeSlider");
    bar.setValue(bar.value - damage);
    find("FaceEffect").child(0).setActive(true);
    find("Sound_monster_hit").get<SoundSource>().play();
    HeadEffectTimeout();
    if (bar.value == 0.0f)
        die();
    else if (bar.value < kSecondPhase)
        showWallfire(true);
}

void TitanController::Refill() {
    use(EnemyLifeSlider, "EnemyLifeSlider").setValue(1.0f);
    showWallfire(false);
}

void TitanController::Die() {
    DieTimeout();
}

void TitanController::die() {
    mainCameraRig(scene()).object().get<CustomPostProcessing>().enabled = false;
    scene().destroy(find("Wallflame"));
    scene().destroy(find("DrippingFlamesCam"));
    find("Sound_boss_end").get<SoundSource>().play();
    find("Sound_wind").get<SoundSource>().stop();
    use(anim, "anim").SetBool("Die", true);
    scene().destroy(find("EnemyLifeSlider"));
    find("Music").get<SoundSource>().pause();
    find("Titan").get<TitanController>().Die();
    scene().destroy(find("Asteroids"));
    scene().destroy(find("Canvas"));
    PlayerController& player = find("Player").get<PlayerController>();
    player.is_active = false;
    player.SaveStats();
    showWin();
    FrameTheFall();
}

// The fight's time stops on screen at the time just stored, and the win is said in the
// device's language (the panel's text follows it when shown). Scenes without them lose nothing.
void TitanController::showWin() const {
    if (SceneObject* clock = tryFind("RunClock")) clock->get<RunClockController>().Stop();
    if (SceneObject* win = tryFind("Win")) win->child(0).setActive(true);
}

void TitanController::onFrame() {
    if (!framing_) return;
    SceneObject& camera = mainCameraRig(scene()).object();
    const glm::quat tilt = quatFromEuler(glm::vec3(kFallCameraTilt, 0.0f, 0.0f));
    const float f = std::clamp(kFallTurnRate * time().deltaTime(), 0.0f, 1.0f);
    camera.setRotation(glm::slerp(camera.rotation(), tilt, f));
}

void TitanController::showWallfire(bool shown) const {
    find("Wallfire").child(0).setActive(shown);
}

// The death sequence may have destroyed "FaceEffect" in the meantime; then there is nothing to
// put out.
Sequence TitanController::HeadEffectTimeout() {
    co_await seconds(kFaceFlash);
    if (SceneObject* face = tryFind("FaceEffect")) face->child(0).setActive(false);
}

// The time scale stays as the finale's camera left it; "Stats" loads without touching it.
Sequence TitanController::DieTimeout() {
    co_await seconds(kDieFirstWait);
    scene().destroy(find("BossLife"));
    scene().destroy(find("FaceEffect"));
    co_await seconds(kDieSecondWait);
    engine().loadScene("Stats");
}

// The killing asteroid is destroyed at the end of the death's frame; only then does the camera
// stop following it and take a new target.
Sequence TitanController::FrameTheFall() {
    co_await seconds(kFramingDelay);
    CameraController& rig = mainCameraRig(scene());
    rig.new_pos = kFallCameraPos;
    rig.speed = kFallCameraSpeed;
    framing_ = true;
}

}  // namespace golazor
