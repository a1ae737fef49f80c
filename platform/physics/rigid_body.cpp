/*
 * Keeps the game's side of a body: setters and impulses change only the component's own fields.
 * Attaching adds the body to the scene's physics world, if one is installed, and destruction
 * releases it.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"

namespace golazor {

GOLAZOR_REGISTER(RigidBody) {
    type.field("mass", &RigidBody::mass)
        .field("kinematic", &RigidBody::kinematic)
        .field("gravity", &RigidBody::gravity)
        .field("constraints", &RigidBody::constraints)
        .field("drag", &RigidBody::drag)
        .field("angular_drag", &RigidBody::angular_drag);
}

void RigidBody::setVelocity(const glm::vec3& units_per_second) {
    velocity_ = units_per_second;
}

void RigidBody::setAngularVelocity(const glm::vec3& radians_per_second) {
    angular_velocity_ = radians_per_second;
}

void RigidBody::addImpulse(const glm::vec3& impulse) {
    // Written as a negated comparison so that a NaN mass is turned away too, before the division.
    if (kinematic || !(mass > 0.0f)) return;
    const glm::vec3 change = impulse / mass;
    // With mass 2 and mask 116, impulse (4, 6, 0) adds 2 to x and leaves y alone.
    if (!(constraints & kFreezePositionX)) velocity_.x += change.x;
    if (!(constraints & kFreezePositionY)) velocity_.y += change.y;
    if (!(constraints & kFreezePositionZ)) velocity_.z += change.z;
}

void RigidBody::movePosition(const glm::vec3& world_position) {
    pending_move_ = world_position;
}

void RigidBody::onAttached() {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->add(*this);
}

void RigidBody::onDestroyed() {
    PhysicsWorld::release(*this);
}

}  // namespace golazor
