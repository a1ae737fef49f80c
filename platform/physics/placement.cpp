/*
 * Turns collider settings and object transforms into the world-unit sizes and scale-free poses the
 * simulation works with, and constraint masks into per-axis factors. Placer::place gives a pose
 * and a world scale, and shapeSize turns such a scale into extents. The only state is the parent
 * transform held in a Placer, compared by pointer alone, so a parent that moves between two calls
 * would go unnoticed.
 */
#include "platform/physics/placement.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body.h"

namespace golazor::physics {

ShapeSize shapeSize(const Collider& c, const glm::vec3& lossy_scale) {
    const glm::vec3 scale = glm::abs(lossy_scale);
    if (c.shape == Collider::Shape::Sphere) {
        // Mirrored scales count by their size: radius 0.5 at scale (1, -3, 2) gives 1.5.
        const float largest = std::max({scale.x, scale.y, scale.z});
        return {c.shape, glm::vec3(std::max(kMinExtent, std::abs(c.radius) * largest), 0.0f, 0.0f)};
    }
    return {c.shape, glm::max(glm::abs(c.size) * scale * 0.5f, glm::vec3(kMinExtent))};
}

float smallestExtent(const ShapeSize& s) {
    if (s.kind == Collider::Shape::Sphere) return s.extent.x;
    return std::min({s.extent.x, s.extent.y, s.extent.z});
}

Placer::Placement Placer::place(const Collider& c) {
    const SceneObject& o = c.object();
    const SceneObject* parent = o.parent();
    if (!parent)
        return {{glm::vec3(o.local().matrix() * glm::vec4(c.center, 1.0f)), o.localRotation()},
                o.localScale()};
    if (parent != parent_) {
        parent_ = parent;
        matrix_ = parent->worldMatrix();
        rotation_ = parent->rotation();
        scale_ = parent->lossyScale();
    }
    // Without an offset, the object's own turn and scale cannot shift the point, so its local
    // matrix is left out.
    const glm::vec4 origin = c.center == glm::vec3(0.0f)
                                 ? matrix_ * glm::vec4(o.localPosition(), 1.0f)
                                 : matrix_ * o.local().matrix() * glm::vec4(c.center, 1.0f);
    return {{glm::vec3(origin), glm::normalize(rotation_ * o.localRotation())}, scale_ * o.localScale()};
}

namespace {

glm::vec3 freeAxes(int constraints, int x_bit, int y_bit, int z_bit) {
    // Mask 116 (4 + 16 + 32 + 64) gives (1, 0, 1) for position and (0, 0, 0) for rotation.
    return {constraints & x_bit ? 0.0f : 1.0f, constraints & y_bit ? 0.0f : 1.0f,
            constraints & z_bit ? 0.0f : 1.0f};
}

}  // namespace

glm::vec3 freePositionAxes(int constraints) {
    return freeAxes(constraints, RigidBody::kFreezePositionX, RigidBody::kFreezePositionY,
                    RigidBody::kFreezePositionZ);
}

glm::vec3 freeRotationAxes(int constraints) {
    return freeAxes(constraints, RigidBody::kFreezeRotationX, RigidBody::kFreezeRotationY,
                    RigidBody::kFreezeRotationZ);
}

int depthOf(const SceneObject& o) {
    int depth = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace golazor::physics
