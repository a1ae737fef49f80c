/*
 * Hands out power-ups on contact and rearms at each "Start" marker. `active` allows one award per
 * pass: a contact clears it before award runs, and Restart sets it along with a new model and the
 * "Obstacle" tag. The cycle position in `rand` outlives the pass, so successive awards go round in
 * order from a random start.
 */
#include "course/carrito_obstacle_controller.h"

#include "course/fence_controller.h"
#include "course/obstacle_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(CarritoObstacleController) {
    type.field("model", &CarritoObstacleController::model)
        .action("Restart", &CarritoObstacleController::Restart);
}

namespace {

const char* powerupName(int cycle) {
    switch (cycle) {
        case 1:
            return "bomb";
        case 2:
            return "speed";
        default:
            return "jump";
    }
}

}  // namespace

void CarritoObstacleController::onCreated() {
    powerup = &find("ButtonPowerup").child(0);
    powerup->setActive(false);
    player = &find("Player").get<PlayerController>();
}

void CarritoObstacleController::onStarted() {
    // The upper bound is left out, so this gives 1 to 3. The award steps on before it reads the
    // value: a draw of 3 starts with "bomb".
    rand = random().range(1, 4);
    Restart();
}

// The rolling body "Player_Roll" can be found only while the player rolls; then any contact of
// the trolley counts, and the trolley stops harming the player at once.
void CarritoObstacleController::onTriggerEntered(Collider& other) {
    const SceneObject& touched = other.object();
    // Handled before the test of `active`, since a trolley that has already paid out must still be
    // rearmed.
    if (touched.name() == "Start") {
        Restart();
        return;
    }
    if (!active) return;
    if (tryFind("Player_Roll")) {
        active = false;
        object().setTag("Untagged");
        award(false);
    } else if (isLooseBall(touched, false)) {
        active = false;
        award(true);
    }
}

void CarritoObstacleController::Restart() {
    if (object().childCount() == 1) scene().destroy(object().child(0));
    SceneObject& made = scene().instantiate(model.name);
    made.setPosition(glm::vec3(0.0f));
    made.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Keeping its world turn and scale, as made, while it moves onto the trolley.
    made.setParent(&object());
    made.setLocalPosition(glm::vec3(0.0f));
    object().setTag("Obstacle");
    active = true;
}

void CarritoObstacleController::award(bool by_ball) {
    // Steps 1 to 2, 2 to 3 and 3 back to 1, as 3 % 3 + 1 is 1.
    rand = rand % 3 + 1;
    const std::string name = powerupName(rand);
    const int total_in_row = find("Obstacles").get<ObstacleController>().total_in_row;
    Log::write(std::to_string(total_in_row) + ". powerup " + std::to_string(rand) + "---" + name);
    SceneObject& button = use(powerup, "powerup");
    button.setActive(true);
    button.get<Image>().sprite = "btn_" + name;
    PlayerController& p = use(player, "player");
    p.SetPowerup(name);
    // Added after SetPowerup, so the extra use comes on top of the count that call leaves.
    if (by_ball && name == "bomb") p.powerup_total += 1;
}

}  // namespace golazor
