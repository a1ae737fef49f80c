#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>

#include "platform/loop/engine.h"

namespace golazor {

class Collider;
class RigidBody;

/// Physics on Bullet: rigid bodies, box and sphere colliders, solid contacts and trigger
/// contacts. One world serves the engine for the program's life, with a separate simulation for
/// each scene; install it before the first scene loads and keep it alive longer than the engine:
///     PhysicsWorld physics;            // declared before the engine
///     engine.setPhysics(&physics);
///
/// One step: bodies take up what the game changed since the last step (a position set by a
/// controller, movePosition, velocities, impulses, constraints), the simulation advances, dynamic
/// bodies write their place back to their objects, then the contacts of the step are delivered.
///
/// Trigger contacts. A pair of colliders is in contact while they overlap and at least one of
/// them is a trigger, whether or not either has a body; colliders of one body (or, without a
/// body, of one object) are never in contact with each other. After each step, for every pair
/// that began overlapping, onTriggerEntered(other) goes to the controllers of each collider's
/// object and of the object of the body it belongs to; onTriggerExited likewise for every pair
/// that stopped. All enters of a step come first, then all exits, each in the order the
/// colliders were made. A collider that moves through another within one step (up to
/// kMaxSweepDistance) is swept along its path: that pair is entered and exited in the same step.
///
/// Leaving the world. A collider leaves the world when it is switched off (Collider::setEnabled),
/// its object stops being active in the hierarchy, or the object is destroyed. Its contacts are
/// then dropped without any exit, on either side; when it comes back (even before the next step)
/// everything it overlaps is entered anew. A contact is never delivered to or about a collider
/// that left the world, or whose object is being destroyed, during the step's deliveries.
class PhysicsWorld : public PhysicsHook {
  public:
    /// A collider moving farther than this in one step (world units) was put in its new place,
    /// not moved there: it is not swept, and a kinematic body gets no speed from the jump.
    static constexpr float kMaxSweepDistance = 5.0f;

    /// `gravity` in world units per second squared.
    explicit PhysicsWorld(glm::vec3 gravity = {0.0f, -9.81f, 0.0f});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void step(Scene& scene, float step) override;
    void sceneUnloading(Scene& scene) override;

    /// The world installed in the engine of the component's scene, or nullptr.
    static PhysicsWorld* of(const Component& component);
    /// Pairs of `scene` overlapping after its last step.
    size_t contactCount(const Scene& scene) const;

    /// The simulation of one scene; only the physics sources see inside.
    class SceneWorld;

  private:
    friend class Collider;
    friend class RigidBody;
    friend class SceneWorld;

    SceneWorld& worldOf(Scene& scene);
    void add(Collider& collider);
    void add(RigidBody& body);
    /// Takes a component out of whatever world knows it; nothing when none does.
    static void release(Collider& collider);
    static void release(RigidBody& body);
    void dropIfEmpty(SceneWorld& world);

    glm::vec3 gravity_;
    std::unordered_map<const Scene*, std::unique_ptr<SceneWorld>> scenes_;
};

}  // namespace golazor
