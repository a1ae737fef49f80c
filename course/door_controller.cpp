#include "course/door_controller.h"

#include <glm/gtc/quaternion.hpp>

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/lookup_error.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(DoorController) {
    type.field("speed", &DoorController::speed).field("shelfTemplate", &DoorController::shelfTemplate);
}

namespace {

// Where the open leaves come to rest, local x; the leaves keep their own height and depth.
constexpr float kLeaf1OpenX = -8.0f;
constexpr float kLeaf2OpenX = 10.0f;
// The places of a row's shelves, local to the row: three on even rows, two on odd ones.
constexpr float kShelfY = 0.041f;
constexpr glm::vec3 kThreeShelves[] = {{-2.0f, kShelfY, 0.0f}, {2.0f, kShelfY, 0.0f}, {0.0f, kShelfY, 0.0f}};
constexpr glm::vec3 kTwoShelves[] = {{-1.0f, kShelfY, 0.0f}, {1.0f, kShelfY, 0.0f}};
// What the shop does to the music while the player is inside, and after.
constexpr float kMusicInside = 0.2f;
constexpr float kMusicOutside = 0.4f;

glm::vec3 openAt(const glm::vec3& shut, float x) {
    return {x, shut.y, shut.z};
}

}  // namespace

void DoorController::onStarted() {
    door1 = &object().find("Door1");
    door2 = &object().find("Door2");
    pos1_start = door1->localPosition();
    pos2_start = door2->localPosition();
    Sound_sliding_door = &find("Sound_sliding_door").get<SoundSource>();
}

// The ball opens the door too, but only the player closes it: the ball at the player's feet
// goes in first and leaves with the player.
void DoorController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (active || !(nameContains(name, "Player") || name == "Ball")) return;
    active = true;
    SoundSource& sound = use(Sound_sliding_door, "Sound_sliding_door");
    // Another door still sliding: this one opens quietly and leaves the shop as it is.
    if (sound.isPlaying()) return;
    sound.play();
    if (object().name() != "Door_entrada") return;
    find("Music").get<SoundSource>().setVolume(kMusicInside);
    fillRows();
}

void DoorController::onTriggerExited(Collider& other) {
    if (!nameContains(other.object().name(), "Player")) return;
    active = false;
    if (object().name() != "Door_salida") return;
    emptyRows();
    find("Music").get<SoundSource>().setVolume(kMusicOutside);
}

void DoorController::onFrame() {
    SceneObject& leaf1 = use(door1, "door1");
    SceneObject& leaf2 = use(door2, "door2");
    if (!active) {
        leaf1.setLocalPosition(pos1_start);
        leaf2.setLocalPosition(pos2_start);
        return;
    }
    const float step = speed * time().deltaTime();
    leaf1.setLocalPosition(moveTowards(leaf1.localPosition(), openAt(pos1_start, kLeaf1OpenX), step));
    leaf2.setLocalPosition(moveTowards(leaf2.localPosition(), openAt(pos2_start, kLeaf2OpenX), step));
}

SceneObject& DoorController::rows() const {
    SceneObject* section = object().parent() ? object().parent()->parent() : nullptr;
    if (!section)
        throw LookupError("'Estanterias_rows' not found: door '" + object().path() + "' has no grandparent");
    return section->find("Estanterias_rows");
}

void DoorController::fillRows() {
    for (SceneObject* row : rows().children()) {
        const bool three = rand_estanteria % 2 == 0;
        const glm::vec3* places = three ? kThreeShelves : kTwoShelves;
        const int count = three ? 3 : 2;
        for (int i = 0; i < count; ++i) {
            SceneObject& shelf = scene().instantiate(shelfTemplate.name);
            shelf.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            // Keeping its world turn as made: a turned row lines its shelves up along its own x.
            shelf.setParent(row);
            shelf.setLocalPosition(places[i]);
        }
        rand_estanteria += 1;
    }
}

void DoorController::emptyRows() {
    for (SceneObject* row : rows().children())
        for (SceneObject* shelf : row->children()) scene().destroy(*shelf);
}

}  // namespace golazor
