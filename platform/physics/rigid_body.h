#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "platform/core/component.h"

namespace golazor {

struct BodyProxy;

/// A body that physics moves: by gravity, impulses and solid contacts (dynamic), or only where
/// the game puts it (kinematic). Its shapes are the solid colliders on its object and below.
/// Velocities and impulses are in world axes and may be read and written between steps; the
/// physics world takes them up at the next step.
///
/// Scene files: {"type": "RigidBody", "mass": 1, "kinematic": false, "gravity": true,
///               "constraints": 116}.
class RigidBody : public Component {
  public:
    // Bits of the constraint mask. Frozen axes are world axes; a frozen position or rotation stays
    // exactly where it is, whatever pushes or pulls the body.
    static constexpr int kFreezeNone = 0;
    static constexpr int kFreezePositionX = 2;
    static constexpr int kFreezePositionY = 4;
    static constexpr int kFreezePositionZ = 8;
    static constexpr int kFreezeRotationX = 16;
    static constexpr int kFreezeRotationY = 32;
    static constexpr int kFreezeRotationZ = 64;
    static constexpr int kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
    static constexpr int kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
    /// A body with everything frozen moves with its object, like a kinematic one.
    static constexpr int kFreezeAll = kFreezePosition | kFreezeRotation;

    // Designer values; changes made by the game take effect at the next step.
    /// Mass in kilograms (the unit of impulses); must be above 0.
    float mass = 1.0f;
    /// Moved only by the game (setting the position, or movePosition); pushes dynamic bodies.
    bool kinematic = false;
    /// Falls with the world's gravity.
    bool gravity = true;
    /// A sum of the kFreeze bits; the player uses 116, a resting obstacle 126.
    int constraints = kFreezeNone;
    /// Slowing of the motion: after one second about e^-drag of the speed is left; 0 none.
    float drag = 0.0f;
    /// Slowing of the spin, as `drag`.
    float angular_drag = 0.05f;

    /// World units per second.
    glm::vec3 velocity() const { return velocity_; }
    void setVelocity(const glm::vec3& units_per_second);
    /// Radians per second about each world axis.
    glm::vec3 angularVelocity() const { return angular_velocity_; }
    void setAngularVelocity(const glm::vec3& radians_per_second);
    /// An instantaneous change of momentum in world axes (kilogram units per second): the velocity
    /// changes by impulse / mass at once, except along frozen position axes. Kinematic bodies
    /// ignore it.
    void addImpulse(const glm::vec3& impulse);
    /// Moves the body to a world position in the next physics step (the object stays where it is
    /// until then). A later call before the step replaces the target.
    void movePosition(const glm::vec3& world_position);
    /// Releases every constraint (constraints = kFreezeNone).
    void setFree() { constraints = kFreezeNone; }
    /// True when kinematic or frozen in every axis: the body then goes where its object goes.
    bool followsObject() const { return kinematic || (constraints & kFreezeAll) == kFreezeAll; }

    void onAttached() override;
    void onDestroyed() override;

  private:
    friend class PhysicsWorld;
    friend struct BodyProxy;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angular_velocity_{0.0f};
    std::optional<glm::vec3> pending_move_;
    // The world's record of this body; nullptr while no physics world knows it.
    BodyProxy* proxy_ = nullptr;
};

}  // namespace golazor
