#include "course/one_obstacle_controller.h"

#include "course/obstacle_controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(OneObstacleController) {
    type.field("speed", &OneObstacleController::speed).action("Restart", &OneObstacleController::Restart);
}

namespace {

// The section stays on its way this long after meeting "Start", seconds of scaled time.
constexpr float kPassWait = 0.2f;

}  // namespace

void OneObstacleController::onStarted() {
    obstacle_controller = &find("Obstacles").get<ObstacleController>();
    speed_default = speed;
    pos_start = object().position();
    Restart();
}

// The target lies one second of travel ahead, so a frame of a second or longer stops there.
void OneObstacleController::onFrame() {
    speed = speed_default * use(obstacle_controller, "obstacle_controller").multiplier;
    const glm::vec3 at = object().position();
    object().setPosition(moveTowards(at, at - glm::vec3(0.0f, 0.0f, speed), speed * time().deltaTime()));
}

void OneObstacleController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start") Timeout();
}

void OneObstacleController::Restart() {
    object().setPosition(pos_start);
}

// The picker is looked up anew: the section must be back at its start before the next section
// (which may be this one again) is switched on.
Sequence OneObstacleController::Timeout() {
    co_await seconds(kPassWait);
    Restart();
    find("Obstacles").get<ObstacleController>().Reload();
}

}  // namespace golazor
