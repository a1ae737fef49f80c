/*
 * Passes a ball contact to the goal's Finish as a lost round, so scoring and the reset stay there.
 */
#include "classic/outside_net_controller.h"

#include "classic/goal_controller.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(OutsideNetController) {}

void OutsideNetController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Ball") find("football_goal").get<GoalController>().Finish(false);
}

}  // namespace golazor
