#pragma once

// Where colliders and bodies are, in the terms the physics world works with. Used only inside
// platform/physics.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/collider.h"

namespace golazor {

class SceneObject;

namespace physics {

/// A place and a turn in world space, without scale.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const Pose&) const = default;
};

/// Half edge lengths of a box, or the radius of a sphere in x, in world units.
struct ShapeSize {
    Collider::Shape kind = Collider::Shape::Box;
    glm::vec3 extent{0.0f};
    bool operator==(const ShapeSize&) const = default;
};

/// Bullet cannot work with shapes of no size; smaller values are raised to this (world units).
inline constexpr float kMinExtent = 1e-4f;

/// The collider's shape at the object's world scale; a sphere takes the largest axis.
ShapeSize shapeSize(const Collider& collider, const glm::vec3& lossy_scale);
/// The thinnest half of a shape: its radius, or its smallest half edge.
float smallestExtent(const ShapeSize& size);

/// World poses and scales of colliders. The colliders of one parent are usually made one after
/// the other (the pickups of a section), so the parent's world transform is kept for the next
/// one; a placer lives for one pass over the colliders, while nothing moves. The numbers are
/// those of the object's own position(), rotation() and lossyScale().
class Placer {
  public:
    struct Placement {
        Pose pose;
        glm::vec3 scale{1.0f};
    };
    Placement place(const Collider& collider);

  private:
    const SceneObject* parent_ = nullptr;
    glm::mat4 matrix_{1.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale_{1.0f};
};

/// 1 for each world axis a constraint mask leaves free, 0 for each frozen one.
glm::vec3 freePositionAxes(int constraints);
glm::vec3 freeRotationAxes(int constraints);

/// How many ancestors the object has.
int depthOf(const SceneObject& object);

}  // namespace physics
}  // namespace golazor
