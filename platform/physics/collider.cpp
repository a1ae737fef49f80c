/*
 * Reads and writes a collider's scene-file fields and ties its life to the physics world:
 * attaching adds it, destruction releases the world's record of it. Switching off or deactivating
 * only raises left_world_, which the world's next step reads and clears.
 */
#include "platform/physics/collider.h"

#include <string>

#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"

namespace golazor {

/// A collider's shape is written "box" or "sphere".
template <>
struct FieldCodec<Collider::Shape> {
    static void read(const nlohmann::json& v, Collider::Shape& out, LinkContext&) {
        if (v == "box")
            out = Collider::Shape::Box;
        else if (v == "sphere")
            out = Collider::Shape::Sphere;
        else
            throw LoadError("expected \"box\" or \"sphere\", found " + v.dump());
    }
    static nlohmann::json write(Collider::Shape v) { return v == Collider::Shape::Box ? "box" : "sphere"; }
};

GOLAZOR_REGISTER(Collider) {
    type.field("shape", &Collider::shape)
        .field("center", &Collider::center)
        .field("size", &Collider::size)
        .field("radius", &Collider::radius)
        .field("trigger", &Collider::trigger);
}

void Collider::setEnabled(bool on) {
    // Only a change from on to off raises the flag, and switching on does not clear it, so off and
    // on between two steps still restarts the contacts.
    if (enabled && !on) left_world_ = true;
    enabled = on;
}

void Collider::onAttached() {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->add(*this);
}

void Collider::onDeactivated() {
    left_world_ = true;
}

void Collider::onDestroyed() {
    PhysicsWorld::release(*this);
}

}  // namespace golazor
