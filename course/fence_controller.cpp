/*
 * Knocks a fence piece away when the loose ball touches it and puts it back on request. A hit sets
 * the active flag and hands the body to physics through knockAway, while onLateFrame turns the
 * piece until Restart clears the flag. Restart relies on the body and pose that onCreated stored,
 * so creation has to come first.
 */
#include "course/fence_controller.h"

#include "course/rotate_object_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "player/ball_move_controller.h"

namespace golazor {

GOLAZOR_REGISTER(FenceController) {
    type.action("Restart", &FenceController::Restart);
}

namespace {

constexpr glm::vec3 kFenceImpulse{0.0f, 10.0f, 10.0f};
// What a bomb shot gives every knocked-away obstacle, whatever its plain impulse.
constexpr glm::vec3 kBombImpulse{0.0f, 16.0f, 20.0f};
// A knocked-away piece turns head over heels, degrees per second of scaled time.
constexpr float kTumbleSpeed = 500.0f;
constexpr glm::vec3 kTumbleAxis{-1.0f, 0.0f, 0.0f};

}  // namespace

bool nameContains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

bool isLooseBall(const SceneObject& other, bool exact) {
    const bool named = exact ? other.name() == "Ball" : nameContains(other.name(), "Ball");
    return named && other.parent() == nullptr;
}

void restartFences(SceneObject& fences) {
    for (SceneObject* piece : fences.children()) {
        piece->setActive(true);
        piece->get<FenceController>().Restart();
    }
}

void FenceController::onCreated() {
    rb = &object().get<RigidBody>();
    // Taken relative to the parent, so the piece returns to its place in the section wherever that
    // has moved meanwhile.
    pos_start = object().localPosition();
    rot_start = object().localRotation();
}

// The player running into the piece is the player's own business: the tag does the harm.
void FenceController::onTriggerEntered(Collider& other) {
    if (!isLooseBall(other.object(), false)) return;
    find("Sound_break").get<SoundSource>().play();
    active = true;
    knockAway(kFenceImpulse);
}

void FenceController::onLateFrame() {
    // At 500 degrees per second, a frame of 0.02 s turns the piece by 10 degrees.
    if (active) turnAbout(object(), kTumbleAxis, kTumbleSpeed * time().deltaTime());
}

void FenceController::Restart() {
    // With the flag still set, onLateFrame would turn the piece out of the rotation restored
    // below.
    active = false;
    RigidBody& body = use(rb, "rb");
    // Both speeds are zeroed so that none is left over when the next hit frees the body.
    body.setVelocity(glm::vec3(0.0f));
    body.setAngularVelocity(glm::vec3(0.0f));
    body.constraints = RigidBody::kFreezeAll;
    object().setLocalPosition(pos_start);
    object().setLocalRotation(rot_start);
    object().setTag("Obstacle");
}

void FenceController::knockAway(const glm::vec3& plain) {
    if (!ball) ball = &find("Ball").get<BallMoveController>();
    const glm::vec3 impulse = ball->powerup == "bomb" ? kBombImpulse : plain;
    RigidBody& body = use(rb, "rb");
    // Restart leaves all axes frozen, so the body has to be freed before the impulse can move it.
    body.setFree();
    body.addImpulse(impulse);
}

}  // namespace golazor
