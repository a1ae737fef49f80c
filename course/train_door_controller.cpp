#include "course/train_door_controller.h"

#include <glm/glm.hpp>
#include <iterator>

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"

namespace golazor {

GOLAZOR_REGISTER(TrainDoorController) {}

namespace {

// The music steps back while the motor runs, and comes back at its usual level outside.
constexpr float kMusicInside = 0.2f;
constexpr float kMusicOutside = 0.4f;

// Where the items lie along the car, zig-zagging across the lane: the x for a player standing
// right of kPlayerSplitX at boarding, the x otherwise, and the distance along the car. Any item
// past the third waits at the door.
struct ItemSpot {
    float x_player_right;
    float x_otherwise;
    float z;
};
constexpr float kPlayerSplitX = 0.5f;
constexpr float kItemY = 0.4997f;
constexpr ItemSpot kItemSpots[] = {
    {1.869f, 0.569f, 26.3f},
    {0.569f, 1.869f, 61.29998f},
    {1.869f, 0.569f, 94.2f},
};
constexpr ItemSpot kSpareSpot{1.869f, 0.569f, 0.0f};

glm::vec3 itemPlace(int index, float player_x) {
    const ItemSpot& spot = index < static_cast<int>(std::size(kItemSpots)) ? kItemSpots[index] : kSpareSpot;
    return {player_x > kPlayerSplitX ? spot.x_player_right : spot.x_otherwise, kItemY, spot.z};
}

}  // namespace

// Every look-up comes first, so a missing floor or sound leaves the train as it was.
void TrainDoorController::onTriggerEntered(Collider& other) {
    if (!nameContains(other.object().name(), "Player")) return;
    SceneObject& floors = find("Floors");
    SceneObject& outdoor = floors.child(0);
    SceneObject& train = floors.child(1);
    SoundSource& music = find("Music").get<SoundSource>();
    SoundSource& motor = find("Sound_train_motor").get<SoundSource>();
    if (object().name() == "Door_start")
        board(outdoor, train, music, motor);
    else if (object().name() == "Door_end")
        leave(outdoor, train, music, motor);
}

void TrainDoorController::board(SceneObject& outdoor, SceneObject& train, SoundSource& music,
                                SoundSource& motor) {
    motor.play();
    outdoor.setActive(false);
    train.setActive(true);
    findMainCamera(scene()).setSolidClear(true);
    music.setVolume(kMusicInside);
    layOutItems(find("Player").position().x);
}

void TrainDoorController::leave(SceneObject& outdoor, SceneObject& train, SoundSource& music,
                                SoundSource& motor) {
    motor.stop();
    findMainCamera(scene()).setSolidClear(false);
    outdoor.setActive(true);
    train.setActive(false);
    music.setVolume(kMusicOutside);
}

// Items that rolled or fell before the player came are stopped dead and frozen where they are put.
void TrainDoorController::layOutItems(float player_x) {
    SceneObject& items = use(object().parent(), "parent").find("Items");
    for (int i = 0; i < items.childCount(); ++i) {
        SceneObject& item = items.child(i);
        RigidBody& body = item.get<RigidBody>();
        body.setVelocity(glm::vec3(0.0f));
        body.setAngularVelocity(glm::vec3(0.0f));
        body.constraints = RigidBody::kFreezeAll;
        item.setLocalPosition(itemPlace(i, player_x));
    }
}

}  // namespace golazor
