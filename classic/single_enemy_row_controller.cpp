/*
 * Turns a free ball's contact with a defender into a fail and applies its cost. onTriggerEntered
 * filters the contact and switches off the teammate's box collider; PlayerFail then updates the
 * counters, which live on PlayerController and not on the single defender, and reports the result
 * to the grid. PlayerFail is also a registered action and does not repeat those filters itself.
 */
#include "classic/single_enemy_row_controller.h"

#include "classic/camera_controller.h"
#include "classic/destination_player_controller.h"
#include "classic/share_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/physics/collider.h"
#include "platform/render/renderers.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(SingleEnemyRowController) {
    type.action("PlayerFail", &SingleEnemyRowController::PlayerFail);
}

namespace {

// The teammate's box collider: the one the ball must reach for a pass.
Collider& friendCollider(const Controller& self) {
    // Takes the first box among the components; without one it throws, so the caller can use the
    // reference without a null check.
    SceneObject& friend_hit = self.find("Friend_hit");
    for (const auto& component : friend_hit.components())
        if (auto* collider = dynamic_cast<Collider*>(component.get());
            collider && collider->shape == Collider::Shape::Box)
            return *collider;
    throw LookupError("SingleEnemyRowController: 'Friend_hit' has no box collider");
}

}  // namespace

void SingleEnemyRowController::onCreated() {
    player = &find("Player");
    player_controller = &player->get<PlayerController>();
    ball = &find("Ball").get<BallMoveController>();
}

void SingleEnemyRowController::onTriggerEntered(Collider& other) {
    if (other.object().name() != "Ball") return;
    // PlayerFail sets `classic_failed`, so a ball that goes on to touch a second defender is not
    // counted twice.
    if (!use(ball, "ball").free || use(player_controller, "player_controller").classic_failed) return;
    // Comes before the test of `next_round`, so the box goes off even when no fail is counted.
    friendCollider(*this).setEnabled(false);
    find("Friend_hit").get<DestinationPlayerController>().CountdownFriendActive();
    // Right after a pass the ball may still cross the row on its way out; that is no fail.
    if (!find("Friend_hit").get<DestinationPlayerController>().next_round) PlayerFail(true);
}

void SingleEnemyRowController::PlayerFail(bool sound_error) {
    device().vibrate();
    PlayerController& p = use(player_controller, "player_controller");
    p.classic_failed = true;
    p.classic_adventage = false;
    p.total_failed = p.total_failed + 1;
    ShareController& grid = use(p.share_controller, "player_controller.share_controller");
    // With `rounds` at 3, the first fail leaves `total_failed` 1 and `rounds` 3; the second puts
    // `total_failed` back to 0 and `rounds` to 2. At `rounds` 0 the count still restarts, but
    // `rounds` stays 0 and never goes negative.
    if (p.total_failed == 2) {
        p.total_failed = 0;
        if (p.rounds > 0) {
            p.rounds = p.rounds - 1;
            find("Sound_failed").get<SoundSource>().play();
            // Ends a flash that an earlier fail may still be showing.
            find("SoccerBall").get<Outline>().enabled = false;
            mainCameraRig(scene()).ClassicFall();
        } else if (sound_error) {
            errorFlash();
        }
        grid.AddValue("doublefail");
    } else {
        grid.AddValue("fail");
        if (sound_error) errorFlash();
    }
}

void SingleEnemyRowController::errorFlash() {
    find("Sound_error").get<SoundSource>().play();
    Countdown();
}

Sequence SingleEnemyRowController::Countdown() {
    find("SoccerBall").get<Outline>().enabled = true;
    co_await seconds(0.9f);
    find("SoccerBall").get<Outline>().enabled = false;
}

}  // namespace golazor
