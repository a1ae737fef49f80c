/*
 * Runs the passing play as a small state machine. A ball touching the teammate leads to Done,
 * which books the pass, sets the targets and calls Restart. From then on onFrame slides "Round" to
 * its target, and each arrival raises status and lets Desactivate run the matching step:
 * sectionBack, then sectionArrived. The flag active gates both the sliding and the acceptance of
 * passes. Flashes, the big hit and the late button return run beside this as timed sequences.
 */
#include "classic/destination_player_controller.h"

#include <string>

#include "classic/camera_controller.h"
#include "classic/enemy_row_controller.h"
#include "classic/scroll_tex.h"
#include "classic/share_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(DestinationPlayerController) {
    type.field("next_round", &DestinationPlayerController::next_round)
        .field("status", &DestinationPlayerController::status)
        .action("ShowActionButton", &DestinationPlayerController::ShowActionButton)
        .action("HideActionButton", &DestinationPlayerController::HideActionButton)
        .action("Done", &DestinationPlayerController::Done)
        .action("Restart", &DestinationPlayerController::Restart)
        .action("Desactivate", &DestinationPlayerController::Desactivate)
        .action("Disable", &DestinationPlayerController::Disable);
}

namespace {

// Height that puts the action button far out of view while it stays active.
constexpr float kHiddenButtonY = 10000.0f;
// "Round" counts as arrived below this squared distance, world units squared.
constexpr float kArrived = 1e-10f;
// Where the row sinks to out of the way of the big hit, local y.
constexpr float kSunkRowY = -2.0f;
// The goal opens its scrolling pitch at this speed once the big hit has flown.
constexpr float kBigHitScrollY = -0.25f;

// Left squared to spare the root; compare it with squared limits such as kArrived, which stands
// for a distance of 0.00001 units.
float squaredDistance(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

}  // namespace

void DestinationPlayerController::onStarted() {
    player = &find("Player");
    friend_ = &object();
    round = &find("Round");
    round_pos_start = round->position();
    player_pos_start = player->position();
    outline = &object().get<Outline>();
    player_controller = &player->get<PlayerController>();
    ButtonAction = &find("ButtonAction");
    // Must be read before HideActionButton below moves the button to y 10000, or that height would
    // be kept as the place where it shows.
    pos_action = ButtonAction->position();
    cam = &mainCameraRig(scene());
    HideActionButton();
    // Needed by Restart at the end of this method, which stops the row.
    enemy_row_controller = &find("Enem_row").get<EnemyRowController>();
    new_player_pos = player->position();
    round->setPosition(round_pos_start);
    // "Round" already stands on its target, so the first frame finds it arrived and goes straight
    // to sectionBack. The opening section therefore slides in like any later one, and its arrival
    // shows the action button.
    new_pos = round_pos_start;
    Restart();
}

void DestinationPlayerController::onTriggerEntered(Collider& other) {
    // While a transition runs, further touches of the ball are ignored, so one pass cannot be
    // counted twice.
    if (other.object().name() != "Ball" || active) return;
    Countdown();
    Done();
}

void DestinationPlayerController::onFrame() {
    if (!active) return;
    const float d = speed * time().deltaTime();
    SceneObject& the_player = use(player, "player");
    SceneObject& the_round = use(round, "round");
    // The player glides only in step 0. Later steps leave the player where sectionBack has put
    // them.
    if (status == 0) the_player.setPosition(moveTowards(the_player.position(), new_player_pos, d));
    the_round.setPosition(moveTowards(the_round.position(), new_pos, d));
    // The arrival of "Round" alone ends a step; the player's own glide is not waited for.
    if (squaredDistance(the_round.position(), new_pos) < kArrived) {
        status = status + 1;
        // Runs once per arrival, with status already raised. sectionBack sets a new target, which
        // keeps the next frame from counting another arrival.
        Desactivate();
    }
}

// Before the teammate has started (a bare scene, or one missing its button) there is nothing to
// place; the camera's Classic fall still calls these.
void DestinationPlayerController::ShowActionButton() {
    if (ButtonAction) ButtonAction->setPosition(pos_action);
    if (player_controller) player_controller->can_shoot = true;
}

void DestinationPlayerController::HideActionButton() {
    if (ButtonAction) ButtonAction->setPosition({pos_action.x, kHiddenButtonY, pos_action.z});
    if (player_controller) player_controller->can_shoot = false;
}

void DestinationPlayerController::Done() {
    PlayerController& p = use(player_controller, "player_controller");
    ShareController& grid = use(p.share_controller, "player_controller.share_controller");
    p.total_failed = 0;
    // A pass made with the advantage is worth two rounds and uses the advantage up.
    if (p.classic_adventage) {
        p.shoots_perfect = p.shoots_perfect + 1;
        p.rounds = p.rounds + 2;
        find("Sound_special").get<SoundSource>().play();
        p.classic_adventage = false;
        grid.AddValue("perfect");
    } else {
        p.rounds = p.rounds + 1;
        grid.AddValue("pass");
    }
    // The sound is picked by the new count: a perfect pass at 2 rounds gives 4 and plays
    // "Sound_ok4". An object must exist for each count that can be reached.
    find("Sound_ok" + std::to_string(p.rounds)).get<SoundSource>().play();
    // Not an equality test, because a perfect pass one round short of the total ends one above it.
    if (p.rounds >= p.total_rounds) {
        find("Porteria").child(0).setActive(true);
        CountdownHit();
    }
    // The ball stays unseen while the pitch slides back; sectionBack shows it again.
    setBallModelShown(false);
    next_round = true;
    SceneObject& the_player = use(player, "player");
    // "Round" keeps its x but takes the player's height. sectionBack carries that height on, and
    // sectionArrived restores the original one.
    new_pos = {use(round, "round").position().x, the_player.position().y, kRoundBackZ};
    // At speed 3 the step back takes about 1.23 s.
    new_player_pos = the_player.position() - glm::vec3(0.0f, 0.0f, kPlayerStepBack);
    Restart();
}

void DestinationPlayerController::Restart() {
    status = 0;
    speed = kStepBackSpeed;
    active = true;
    use(enemy_row_controller, "enemy_row_controller").active = false;
    HideActionButton();
}

void DestinationPlayerController::Desactivate() {
    // sectionBack leaves status alone, so the two steps cannot both run in one call.
    if (status == 1) sectionBack();
    if (status == 2) sectionArrived();
}

void DestinationPlayerController::Disable() {
    // Only the sliding in onFrame stops. Status, targets and positions stay as they are until the
    // next Restart.
    active = false;
}

// The pitch has slid back: the player takes the teammate's place sideways and a new section with
// a new layout comes in from far ahead.
void DestinationPlayerController::sectionBack() {
    speed = kSectionSpeed;
    SceneObject& the_player = use(player, "player");
    // Depth returns to the starting value, which undoes the step back however far it got.
    the_player.setPosition({friend_->position().x, the_player.position().y, player_pos_start.z});
    // The ball cannot touch anything with its sphere collider while the section slides in;
    // sectionArrived switches it on again.
    setBallColliderEnabled(false);
    SceneObject& the_round = use(round, "round");
    const glm::vec3 at = the_round.position();
    the_round.setPosition({at.x, at.y, kSectionStartZ});
    use(enemy_row_controller, "enemy_row_controller").Randomize();
    // From z 20 to -1.75 is 21.75 units, about 2.4 s at speed 9.
    new_pos = {the_round.position().x, the_round.position().y, kSectionEndZ};
    setBallModelShown(true);
}

void DestinationPlayerController::sectionArrived() {
    active = false;
    speed = kStepBackSpeed;
    // The slide stops at kSectionEndZ, and "Round" is then set to its exact start position, so
    // small offsets do not add up over the rounds.
    use(round, "round").setPosition(round_pos_start);
    const PlayerController& p = use(player_controller, "player_controller");
    // After the last pass the goal is open and the big hit plays, so the button waits for the
    // sequence instead of returning at once.
    if (p.rounds < p.total_rounds)
        ShowActionButton();
    else
        CountdownButtonAction();
    setBallColliderEnabled(true);
    next_round = false;
}

void DestinationPlayerController::setBallModelShown(bool shown) {
    // Only the drawing is switched; the collider sits on "Ball" and is handled by
    // setBallColliderEnabled.
    find("SoccerBall").get<MeshRenderer>().enabled = shown;
}

Sequence DestinationPlayerController::CountdownFriendActive() {
    co_await seconds(1.0f);
    for (const auto& component : object().components()) {
        // The first box collider in component order is enabled and the search ends; colliders of
        // other shapes are left alone.
        if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->shape == Collider::Shape::Box) {
            c->setEnabled(true);
            co_return;
        }
    }
    throw LookupError("DestinationPlayerController: '" + object().name() + "' has no box collider");
}

void DestinationPlayerController::setBallColliderEnabled(bool enabled) {
    SceneObject& ball = find("Ball");
    for (const auto& component : ball.components())
        if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->shape == Collider::Shape::Sphere) {
            c->setEnabled(enabled);
            return;
        }
    throw LookupError("DestinationPlayerController: 'Ball' has no sphere collider");
}

Sequence DestinationPlayerController::Countdown() {
    Outline& flash = use(outline, "outline");
    flash.setMode(Outline::Mode::OutlineAll);
    co_await seconds(0.2f);
    flash.enabled = false;
    co_await seconds(0.2f);
    flash.enabled = true;
    co_await seconds(0.2f);
    flash.enabled = false;
    co_await seconds(0.2f);
    flash.enabled = true;
    flash.setMode(Outline::Mode::SilhouetteOnly);
}

Sequence DestinationPlayerController::CountdownHit() {
    // The body is a child, so hiding it leaves this teammate active. Switching off the teammate
    // itself would end this sequence before it could show the body again.
    SceneObject& body = find("Friend_hit").child(0);
    use(outline, "outline").enabled = false;
    co_await seconds(1.2f);
    SceneObject& row = find("Enem_row");
    // Kept so that the row can return to exactly this place after the hit.
    const glm::vec3 row_local = row.localPosition();
    row.setLocalPosition({row_local.x, kSunkRowY, row_local.z});
    body.setActive(false);
    co_await seconds(0.3f);
    // The identity rotation levels the camera just before the kick, whichever view is on.
    findMainCamera(scene()).object().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    use(player_controller, "player_controller").BigHit();
    co_await seconds(2.0f);
    find("Plane_start").get<ScrollTex>().ScrollY = kBigHitScrollY;
    row.setLocalPosition(row_local);
    use(outline, "outline").enabled = true;
    body.setActive(true);
    active = true;
}

Sequence DestinationPlayerController::CountdownButtonAction() {
    // The view is read once, when the wait begins, so switching the camera later does not change
    // its length.
    co_await seconds(use(cam, "cam").cam_index == 1 ? 7.0f : 5.0f);
    ShowActionButton();
}

}  // namespace golazor
