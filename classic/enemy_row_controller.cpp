#include "classic/enemy_row_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyRowController) {
    type.field("speed", &EnemyRowController::speed)
        .field("active", &EnemyRowController::active)
        .field("obstacle_index", &EnemyRowController::obstacle_index)
        .action("Randomize", &EnemyRowController::Randomize);
}

namespace {

// One layout: the defender place left empty, the two corridor triggers removed at that gap, and
// the range of the teammate's local x that lines up with it (both ends included).
struct Layout {
    int empty_place;
    int corridors[2];
    float friend_x_min;
    float friend_x_max;
};

constexpr Layout kLayoutTable[EnemyRowController::kLayouts] = {
    {1, {0, 1}, -0.51f, 0.0f},
    {2, {1, 2}, -0.28f, 0.38f},
    {3, {2, 3}, -0.38f, 1.29f},
    {4, {3, 4}, 1.61f, 2.04f},
};

void deactivateChild(SceneObject* holder, int index) {
    if (!holder) return;
    if (SceneObject* child = holder->tryChild(index)) child->setActive(false);
}

}  // namespace

void EnemyRowController::onStarted() {
    friend_ = &find("Friend_hit");
    friend_pos_start = friend_->localPosition();
    Pasillos = &find("Pasillos");
}

void EnemyRowController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (name == "Cube_start") to_right = true;
    if (name == "Cube_end") to_right = false;
}

void EnemyRowController::onLateFrame() {
    if (!active) return;
    const glm::vec3 at = object().position();
    const glm::vec3 target = at + glm::vec3(to_right ? 1.0f : -1.0f, 0.0f, 0.0f);
    object().setPosition(moveTowards(at, target, speed * time().deltaTime()));
}

// A row with fewer places or corridor triggers than five, or started without its teammate or
// corridors, lays out what it has: the Classic fall calls this in bare scenes too.
void EnemyRowController::Randomize() {
    active = true;
    int next = obstacle_index;
    while (next == obstacle_index) next = random().range(0, kLayouts);
    obstacle_index = next;
    if (friend_) friend_->setLocalScale(glm::vec3(1.0f));
    activateAll(&object());
    activateAll(Pasillos);

    const Layout& layout = kLayoutTable[obstacle_index];
    const float x = random().range(layout.friend_x_min, layout.friend_x_max);
    deactivateChild(&object(), layout.empty_place);
    for (int corridor : layout.corridors) deactivateChild(Pasillos, corridor);
    if (friend_) friend_->setLocalPosition({x, friend_pos_start.y, friend_pos_start.z});
}

void EnemyRowController::activateAll(SceneObject* holder) {
    if (!holder) return;
    for (int i = 0; i < kPlaces; ++i)
        if (SceneObject* child = holder->tryChild(i)) child->setActive(true);
}

}  // namespace golazor
