#include "classic/goal_controller.h"

#include "classic/camera_controller.h"
#include "classic/destination_player_controller.h"
#include "classic/portero_controller.h"
#include "classic/scroll_tex.h"
#include "classic/share_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(GoalController) {
    type.action("Finish", &GoalController::Finish);
}

namespace {

// The goal frame glides at this speed, world units per second of scaled time.
constexpr float kPorteriaSpeed = 10.0f;
// During a reset the frame heads this far beyond its start along +z.
constexpr glm::vec3 kPorteriaAway{0.0f, 0.0f, 30.0f};
// The camera all but stands still from the end of a round until it glides back.
constexpr float kCameraFrozenSpeed = 0.0001f;
constexpr float kCameraBackSpeed = 1.0f;
// The pitch texture runs backwards (+0.5 once negated) while the round resets.
constexpr float kResetScrollY = -0.5f;
// The view whose framing the big kick changes and the reset restores.
constexpr int kHighView = 2;

}  // namespace

void GoalController::onStarted() {
    camera_controller = &mainCameraRig(scene());
    scroll_tex = &find("Plane_start").get<ScrollTex>();
    porteria = &find("Porteria");
    porteria_pos_start = porteria->position();
    porteria_pos_new = porteria_pos_start;
    player_controller = &find("Player").get<PlayerController>();
}

void GoalController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Ball") Finish(true);
}

void GoalController::onFrame() {
    SceneObject& frame = use(porteria, "porteria");
    frame.setPosition(moveTowards(frame.position(), porteria_pos_new, kPorteriaSpeed * time().deltaTime()));
}

void GoalController::Finish(bool win) {
    find("Goal").child(0).setActive(true);
    showResult(win);
    PlayerController& player = use(player_controller, "player_controller");
    if (win) player.score += 1.0f;

    // The grid's goal label reads the score raised above.
    ShareController& grid = use(player.share_controller, "share_controller");
    grid.AddValue(win ? "goal" : "miss");
    player.total_shoots_goal += 1;
    grid.AddRound();

    CameraController& camera = use(camera_controller, "camera_controller");
    camera.speed = kCameraFrozenSpeed;
    find("Plane_start").get<ScrollTex>().ScrollY = kResetScrollY;
    player.Restart();
    camera.SetCameraPlayer();
    find("RoundParent").child(0).setActive(true);
    find("Ball").get<BallMoveController>().Restart();
    ScrollTex& scroll = use(scroll_tex, "scroll_tex");
    scroll.ScrollY = -scroll.ScrollY;
    find("Enem_row2").get<PorteroController>().Disable();
    Countdown();
}

void GoalController::showResult(bool win) {
    SceneObject& info = find("Goal/Info");
    info.child(0).setActive(win);
    info.child(1).setActive(!win);
    find(win ? "Sound_goal" : "Sound_miss_goal").get<SoundSource>().play();
}

Sequence GoalController::Countdown() {
    porteria_pos_new = porteria_pos_start + kPorteriaAway;
    co_await seconds(1.5f);

    use(camera_controller, "camera_controller").speed = kCameraBackSpeed;
    ScrollTex& scroll = use(scroll_tex, "scroll_tex");
    scroll.ScrollY = -scroll.ScrollY;
    find("Enem_row2").get<PorteroController>().active = true;
    co_await seconds(0.5f);

    porteria_pos_new = porteria_pos_start;
    use(porteria, "porteria").setPosition(porteria_pos_start);
    co_await seconds(0.5f);

    find("Goal").child(0).setActive(false);
    CameraController& camera = use(camera_controller, "camera_controller");
    if (camera.cam_index == kHighView) camera.SetCamera();
    porteria->child(0).setActive(false);
    find("Friend_hit").get<DestinationPlayerController>().Disable();
}

}  // namespace golazor
