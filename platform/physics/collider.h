#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace golazor {

struct ColliderProxy;

/// A box or sphere that touches other colliders. It follows its object's world transform, also
/// when a controller sets it directly between physics steps. A trigger only reports contacts; a
/// solid collider also stops rigid bodies (the ground, a wall, a knocked-away fence).
///
/// A collider on the object of a RigidBody, or on any object below it (down to the next body),
/// belongs to that body: it moves with the body, and its contacts are also heard by the
/// controllers of the body's object. An object that moves on its own below another body's
/// object (the ball at the player's feet) needs a RigidBody of its own, kinematic when it is
/// moved by setting its position, or it becomes part of that body.
///
/// Scene files: {"type": "Collider", "shape": "box", "center": [0, 0, 0], "size": [1, 1, 1],
///               "trigger": true} or {"type": "Collider", "shape": "sphere", "radius": 0.5}.
class Collider : public Component {
  public:
    enum class Shape { Box, Sphere };

    // Designer values. The object's scale applies to them; a sphere takes the largest axis.
    Shape shape = Shape::Box;
    /// Centre of the shape in the object's own axes, units before scale.
    glm::vec3 center{0.0f};
    /// Edge lengths of a box, units before scale.
    glm::vec3 size{1.0f};
    /// Radius of a sphere, units before scale.
    float radius = 0.5f;
    /// Reports contacts only; never stops anything.
    bool trigger = false;

    /// Switches the collider on or off at any moment. Off, it leaves the world at once: its
    /// contacts are forgotten without an exit, and switched on again (even before the next
    /// step) what it overlaps is entered anew. (Writing `enabled` itself counts only as the
    /// next step finds it.)
    void setEnabled(bool on);

    void onAttached() override;
    void onDeactivated() override;
    void onDestroyed() override;

  private:
    friend class PhysicsWorld;
    friend struct ColliderProxy;
    // The world's record of this collider; nullptr while no physics world knows it.
    ColliderProxy* proxy_ = nullptr;
    // Set when the collider left the world since the last step, so its contacts start over.
    bool left_world_ = false;
};

}  // namespace golazor
