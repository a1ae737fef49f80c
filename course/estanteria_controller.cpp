#include "course/estanteria_controller.h"

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace golazor {

GOLAZOR_REGISTER(EstanteriaController) {}

namespace {

// The up and forward parts of every push, world axes, kilogram units per second.
constexpr float kUp = 1.0f;
constexpr float kForward = 2.0f;
// The player's world x that splits the lane: a ball shot from the left sends the shelf right.
constexpr float kSplitX = 0.4f;
constexpr float kBallSide = 2.0f;

void fall(SceneObject& object, float side) {
    RigidBody& body = object.get<RigidBody>();
    body.setFree();
    body.addImpulse(glm::vec3(side, kUp, kForward));
}

}  // namespace

void EstanteriaController::onStarted() {
    Sound_break = &find("Sound_break").get<SoundSource>();
}

void EstanteriaController::onTriggerEntered(Collider& other) {
    const bool by_ball = isLooseBall(other.object(), true);
    if (active || !(by_ball || nameContains(other.object().name(), "Player"))) return;
    active = true;
    SoundSource& sound = use(Sound_break, "Sound_break");
    // Something else is crashing this very moment: the shelf keeps standing, for good.
    if (sound.isPlaying()) return;
    sound.play();
    fall(object(), side(by_ball));
    throwGoods(by_ball);
}

float EstanteriaController::side(bool by_ball) {
    if (!by_ball) return static_cast<float>(random().range(-2, 2));
    const float x = find("Player").position().x;
    if (x < kSplitX) return kBallSide;
    if (x > kSplitX) return -kBallSide;
    return 0.0f;
}

// A shot sends the goods straight on after the shelf; a player barging in scatters them, each
// its own way.
void EstanteriaController::throwGoods(bool by_ball) {
    for (SceneObject* product : object().find("Productos").children())
        fall(*product, by_ball ? 0.0f : static_cast<float>(random().range(-1, 1)));
}

}  // namespace golazor
