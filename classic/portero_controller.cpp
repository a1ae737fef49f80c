/*
 * Walks the keeper along x and reports saves. Marker contacts only store a direction, which
 * onLateFrame turns into movement and animation while `active` is set. A ball contact enters
 * GoalController::Finish, which calls back into Disable; the goal's reset sequence sets `active`
 * again.
 */
#include "classic/portero_controller.h"

#include "classic/goal_controller.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(PorteroController) {
    type.field("speed", &PorteroController::speed)
        .field("active", &PorteroController::active)
        .action("Disable", &PorteroController::Disable);
}

void PorteroController::onStarted() {
    pos_start = object().position();
    anim = &find("Enem_row2/Enem_hit/Body").get<Animator>();
    anim->SetBool("Right", true);
}

void PorteroController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (name == "Cube_start") {
        to_right = true;
    } else if (name == "Cube_end") {
        to_right = false;
    } else if (name == "Ball") {
        // A save counts as a miss.
        find("football_goal").get<GoalController>().Finish(false);
    }
}

void PorteroController::onLateFrame() {
    if (!active) return;
    // The target is one unit ahead, so the keeper never covers more than that in a frame.
    const glm::vec3 position = object().position();
    const glm::vec3 target = position + glm::vec3(to_right ? 1.0f : -1.0f, 0.0f, 0.0f);
    Animator& body = use(anim, "anim");
    // Both bools are written from the one direction, so exactly one of them is true while the
    // keeper walks.
    body.SetBool("Left", !to_right);
    body.SetBool("Right", to_right);
    // At speed 2 a frame of 0.02 s gives a step of 0.04 units.
    object().setPosition(moveTowards(position, target, speed * time().deltaTime()));
}

void PorteroController::Disable() {
    active = false;
    // With `active` false, onLateFrame leaves this position alone until the flag is set again.
    object().setPosition(pos_start);
}

}  // namespace golazor
