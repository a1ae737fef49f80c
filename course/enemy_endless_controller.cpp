#include "course/enemy_endless_controller.h"

#include <array>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyEndlessController) {
    type.action("Restart", &EnemyEndlessController::Restart);
}

namespace {

// For each of the four equally likely draws, the members of "Items" that stay away this pass;
// -1 ends a list. Member 1 is away in half the passes, member 2 in a quarter, member 3 in half.
constexpr std::array<std::array<int, 2>, 4> kAway = {{{1, -1}, {2, -1}, {3, -1}, {1, 3}}};

}  // namespace

void EnemyEndlessController::onStarted() {
    Restart();
}

void EnemyEndlessController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start") Restart();
}

void EnemyEndlessController::Restart() {
    SceneObject& items = object().find("Items");
    for (SceneObject* member : items.children()) member->setActive(true);
    for (int away : kAway[static_cast<size_t>(random().range(0, 4))])
        if (away >= 0) items.child(away).setActive(false);
}

}  // namespace golazor
