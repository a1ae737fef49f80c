#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_book.h"
#include "platform/physics/placement.h"
#include "platform/physics/rigid_body.h"

namespace golazor {

using physics::depthOf;
using physics::freePositionAxes;
using physics::freeRotationAxes;
using physics::Placer;
using physics::Pose;
using physics::shapeSize;
using physics::ShapeSize;
using physics::smallestExtent;

namespace {

// Groups of the contact world's broadphase: a pair is looked at only when one side is a trigger.
constexpr int kTriggerGroup = 1;
constexpr int kSolidGroup = 2;
// Bullet multiplies the frictions of the two sides; this gives a pair the usual 0.6.
constexpr float kFriction = 0.7746f;
// Parts of a body that moved less than this relative to it (units, or 1 - cos of half the turn)
// keep the body's shape as it is.
constexpr float kPartTolerance = 1e-4f;
constexpr float kPartTurnTolerance = 1e-7f;

btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btTransform toBt(const Pose& p) {
    return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                       toBt(p.position));
}
Pose toPose(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return {toGlm(t.getOrigin()), glm::quat(q.w(), q.x(), q.y(), q.z())};
}

std::unique_ptr<btConvexShape> makeShape(const ShapeSize& s) {
    if (s.kind == Collider::Shape::Sphere) return std::make_unique<btSphereShape>(s.extent.x);
    return std::make_unique<btBoxShape>(toBt(s.extent));
}

// Bullet keeps (1 - d)^t of a speed after t seconds; our drag divides it by (1 + drag * step)
// each step. This is the d that loses the same over one step.
btScalar bulletDamping(float drag, float step) {
    if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
    const double kept = std::pow(1.0 / (1.0 + static_cast<double>(drag) * step), 1.0 / step);
    return static_cast<btScalar>(std::clamp(1.0 - kept, 0.0, 1.0));
}

}  // namespace

struct BodyProxy;

/// What the world knows of one collider.
struct ColliderProxy {
    PhysicsWorld::SceneWorld* home = nullptr;
    Collider* collider = nullptr;
    uint32_t serial = 0;
    ShapeSize size;
    std::unique_ptr<btConvexShape> shape;
    // In the contact world while `sensing`, with the group of `sensing_trigger`.
    btCollisionObject sensor;
    bool sensing = false;
    bool sensing_trigger = false;
    // In the dynamics world while `standing`: a solid collider of no body, which bodies hit.
    btCollisionObject stand_in;
    bool standing = false;
    Pose stood;
    bool reshaped = false;
    // True when the collider takes part in this step.
    bool live = false;
    BodyProxy* body = nullptr;
    // The object of its body, or its own: colliders of one owner never touch each other.
    SceneObject* owner = nullptr;
    Pose now;     // this step's world pose
    Pose start;   // where this step's path began, for the sweep
    Pose sensed;  // the sensor's pose at the last contact detection
    bool fresh = false;
};

/// One solid collider of a body, placed relative to the body's object.
struct BodyPart {
    uint32_t serial = 0;
    Pose relative;
    ShapeSize size;
};

/// What the world knows of one rigid body.
struct BodyProxy {
    PhysicsWorld::SceneWorld* home = nullptr;
    RigidBody* body = nullptr;
    uint32_t serial = 0;
    // The body's shape: its one part when that sits at the body's origin, else a compound.
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btConvexShape>> part_shapes;
    std::vector<BodyPart> parts;          // what the shape was built from
    std::vector<ColliderProxy*> members;  // this step's solid colliders
    std::unique_ptr<btRigidBody> rigid;
    bool in_world = false;
    bool built_follows = false;
    float built_mass = 0.0f;
    // The object's pose as the last step left it: any other pose was set by the game.
    Pose placed;
    Pose pre_step;
};

namespace {

bool samePart(const BodyPart& a, const BodyPart& b) {
    return a.serial == b.serial && a.size == b.size &&
           glm::all(glm::lessThanEqual(glm::abs(a.relative.position - b.relative.position),
                                       glm::vec3(kPartTolerance))) &&
           1.0f - std::abs(glm::dot(a.relative.rotation, b.relative.rotation)) <= kPartTurnTolerance;
}

bool sameParts(const std::vector<BodyPart>& a, const std::vector<BodyPart>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!samePart(a[i], b[i])) return false;
    return true;
}

ColliderProxy* proxyOf(const btCollisionObject* o) {
    return static_cast<ColliderProxy*>(o->getUserPointer());
}

// Collects every collider that a moving shape passes, not only the first.
class SweepHits : public btCollisionWorld::ConvexResultCallback {
  public:
    explicit SweepHits(const ColliderProxy& mover) : mover_(mover) {
        m_collisionFilterGroup = mover.sensing_trigger ? kTriggerGroup : kSolidGroup;
        m_collisionFilterMask = mover.sensing_trigger ? (kTriggerGroup | kSolidGroup) : kTriggerGroup;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != &mover_.sensor && ConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        hits.push_back(proxyOf(result.m_hitCollisionObject));
        return m_closestHitFraction;
    }
    std::vector<ColliderProxy*> hits;

  private:
    const ColliderProxy& mover_;
};

}  // namespace

/// The simulation of one scene: a dynamics world for bodies and solid colliders, and a contact
/// world holding every collider, where the overlaps of triggers are found.
// Bullet reserves room for 4,096 contact manifolds and algorithms up front (several MiB per
// world); a scene of the game touches a few hundred pairs, and past the pools Bullet simply
// allocates more.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

class PhysicsWorld::SceneWorld {
  public:
    SceneWorld(PhysicsWorld& physics, Scene& scene, glm::vec3 gravity);
    ~SceneWorld();

    void add(Collider& c);
    void add(RigidBody& b);
    void remove(Collider& c);
    void remove(RigidBody& b);
    bool empty() const { return colliders_.empty() && bodies_.empty(); }
    void step(float dt);
    /// Forgets the components, which may already be gone (the scene goes away).
    void detachAll();
    size_t contactCount() const { return book_.overlapping().size(); }
    PhysicsWorld& physics() const { return physics_; }

  private:
    void applyPendingMoves();
    void syncColliders();
    void syncBodies(float dt);
    void writeBack();
    const ContactBook::Changes& detectContacts();
    void deliver(const ContactBook::Changes& changes);
    void deliverPair(uint64_t key, bool entered);
    static bool present(const ColliderProxy& p);

    BodyProxy* bodyAbove(const SceneObject& o) const;
    void takeOut(ColliderProxy& p);
    void reshape(ColliderProxy& p, const ShapeSize& size);
    void placeStandIn(ColliderProxy& p, bool stands);
    void placeSensor(ColliderProxy& p);
    void sweep(ColliderProxy& p, std::vector<uint64_t>& through);
    void overlappingPairs(std::vector<uint64_t>& pairs);
    ColliderProxy* colliderBySerial(uint32_t serial) const;

    void takeOut(BodyProxy& b);
    void rebuildIfChanged(BodyProxy& b, const Pose& pose);
    void rebuildShape(BodyProxy& b, std::vector<BodyPart> parts);
    void applyKind(BodyProxy& b);
    void enterWorld(BodyProxy& b, const Pose& pose);
    void moveFollower(BodyProxy& b, const Pose& pose);
    void pushMotion(BodyProxy& b, const Pose& pose, float dt);

    PhysicsWorld& physics_;
    Scene& scene_;
    glm::vec3 gravity_;
    btDefaultCollisionConfiguration config_{poolSizes()};
    btCollisionDispatcher dynamics_dispatcher_{&config_};
    btDbvtBroadphase dynamics_broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld dynamics_{&dynamics_dispatcher_, &dynamics_broadphase_, &solver_, &config_};
    btCollisionDispatcher contact_dispatcher_{&config_};
    btDbvtBroadphase contact_broadphase_;
    btCollisionWorld contacts_{&contact_dispatcher_, &contact_broadphase_, &config_};
    // Both in the order they were made, which is the order of their serials.
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    std::unordered_map<const SceneObject*, BodyProxy*> body_of_object_;
    ContactBook book_;
    // Lists kept from step to step, so a step makes no allocation once they have grown.
    std::vector<uint64_t> pairs_;
    std::vector<uint64_t> passed_;
    ContactBook::Changes changes_;
    std::vector<std::pair<int, size_t>> moved_;
    std::vector<BodyPart> parts_;
    uint32_t next_serial_ = 1;
};

PhysicsWorld::SceneWorld::SceneWorld(PhysicsWorld& physics, Scene& scene, glm::vec3 gravity)
    : physics_(physics), scene_(scene), gravity_(gravity) {
    dynamics_.setGravity(toBt(gravity));
    // As many solver rounds as the usual engines give a step; Bullet's own 10 cost more for no
    // difference the game can see.
    dynamics_.getSolverInfo().m_numIterations = 6;
    // Objects that did not move keep their bounds; the step updates those that did.
    dynamics_.setForceUpdateAllAabbs(false);
    contacts_.setForceUpdateAllAabbs(false);
    contact_broadphase_.setVelocityPrediction(1.0f);
}

PhysicsWorld::SceneWorld::~SceneWorld() {
    // Bullet's worlds still point at the objects inside them; take those out first.
    for (auto& p : colliders_) takeOut(*p);
    for (auto& b : bodies_) takeOut(*b);
    detachAll();
}

void PhysicsWorld::SceneWorld::detachAll() {
    for (auto& p : colliders_) {
        if (p->collider) p->collider->proxy_ = nullptr;
        p->collider = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->body) b->body->proxy_ = nullptr;
        b->body = nullptr;
    }
    body_of_object_.clear();
}

// ---- Registration ----

void PhysicsWorld::SceneWorld::add(Collider& c) {
    auto p = std::make_unique<ColliderProxy>();
    p->home = this;
    p->collider = &c;
    p->serial = next_serial_++;
    p->sensor.setUserPointer(p.get());
    p->sensor.forceActivationState(DISABLE_DEACTIVATION);
    p->stand_in.setFriction(kFriction);
    c.proxy_ = p.get();
    colliders_.push_back(std::move(p));
}

void PhysicsWorld::SceneWorld::remove(Collider& c) {
    ColliderProxy* p = c.proxy_;
    takeOut(*p);
    c.proxy_ = nullptr;
    std::erase_if(colliders_, [p](const std::unique_ptr<ColliderProxy>& o) { return o.get() == p; });
}

void PhysicsWorld::SceneWorld::add(RigidBody& rb) {
    auto b = std::make_unique<BodyProxy>();
    b->home = this;
    b->body = &rb;
    b->serial = next_serial_++;
    b->compound = std::make_unique<btCompoundShape>(false);
    b->shape = b->compound.get();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->shape, btVector3(1.0f, 1.0f, 1.0f));
    info.m_friction = kFriction;
    b->rigid = std::make_unique<btRigidBody>(info);
    applyKind(*b);
    rb.proxy_ = b.get();
    body_of_object_.emplace(&rb.object(), b.get());
    bodies_.push_back(std::move(b));
}

void PhysicsWorld::SceneWorld::remove(RigidBody& rb) {
    BodyProxy* b = rb.proxy_;
    takeOut(*b);
    rb.proxy_ = nullptr;
    auto it = body_of_object_.find(&rb.object());
    if (it != body_of_object_.end() && it->second == b) body_of_object_.erase(it);
    for (auto& p : colliders_)
        if (p->body == b) p->body = nullptr;
    std::erase_if(bodies_, [b](const std::unique_ptr<BodyProxy>& o) { return o.get() == b; });
}

// ---- One step ----

void PhysicsWorld::SceneWorld::step(float dt) {
    applyPendingMoves();
    syncColliders();
    syncBodies(dt);
    dynamics_.stepSimulation(dt, 0);
    writeBack();
    deliver(detectContacts());
}

void PhysicsWorld::SceneWorld::applyPendingMoves() {
    for (auto& b : bodies_) {
        RigidBody& rb = *b->body;
        if (!rb.pending_move_) continue;
        rb.object().setPosition(*rb.pending_move_);
        rb.pending_move_.reset();
    }
}

BodyProxy* PhysicsWorld::SceneWorld::bodyAbove(const SceneObject& o) const {
    if (body_of_object_.empty()) return nullptr;
    for (const SceneObject* at = &o; at; at = at->parent()) {
        auto it = body_of_object_.find(at);
        if (it != body_of_object_.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::SceneWorld::syncColliders() {
    for (auto& b : bodies_) b->members.clear();
    Placer placer;
    for (auto& owned : colliders_) {
        ColliderProxy& p = *owned;
        Collider& c = *p.collider;
        const SceneObject& o = c.object();
        if (c.left_world_) {
            c.left_world_ = false;
            takeOut(p);
        }
        if (!c.enabled || !o.activeInHierarchy() || o.destroyPending()) {
            takeOut(p);
            continue;
        }
        BodyProxy* body = bodyAbove(o);
        SceneObject* owner = body ? &body->body->object() : &c.object();
        // Joining another body, or turning from trigger to solid, changes who it may touch:
        // its contacts start over.
        if (p.sensing && (owner != p.owner || c.trigger != p.sensing_trigger)) takeOut(p);
        p.live = true;
        p.body = body;
        p.owner = owner;
        const Placer::Placement placement = placer.place(c);
        p.now = placement.pose;
        // A dynamic body's collider sweeps only what the simulation moves it by; anything
        // else sweeps from where the last step saw it.
        p.start = body && !body->body->followsObject() ? p.now : p.sensed;
        const ShapeSize size = shapeSize(c, placement.scale);
        if (!p.shape || !(size == p.size)) reshape(p, size);
        placeStandIn(p, !c.trigger && !body);
        if (body && !c.trigger) body->members.push_back(&p);
    }
}

void PhysicsWorld::SceneWorld::takeOut(ColliderProxy& p) {
    if (p.sensing) {
        contacts_.removeCollisionObject(&p.sensor);
        p.sensing = false;
        book_.forget(p.serial);
    }
    placeStandIn(p, false);
    p.live = false;
}

void PhysicsWorld::SceneWorld::reshape(ColliderProxy& p, const ShapeSize& size) {
    std::unique_ptr<btConvexShape> shape = makeShape(size);
    // Bullet keeps the way it tests a pair by the kinds of the two shapes, so a new kind
    // needs the objects taken out and put back; a new size only needs new bounds.
    const bool new_kind = !p.shape || p.size.kind != size.kind;
    if (new_kind && p.sensing) {
        contacts_.removeCollisionObject(&p.sensor);
        p.sensing = false;
    }
    if (new_kind) placeStandIn(p, false);
    p.sensor.setCollisionShape(shape.get());
    p.stand_in.setCollisionShape(shape.get());
    p.shape = std::move(shape);
    p.size = size;
    p.reshaped = true;
}

void PhysicsWorld::SceneWorld::placeStandIn(ColliderProxy& p, bool stands) {
    if (!stands) {
        if (p.standing) dynamics_.removeCollisionObject(&p.stand_in);
        p.standing = false;
        return;
    }
    const btTransform t = toBt(p.now);
    if (!p.standing) {
        p.stand_in.setWorldTransform(t);
        dynamics_.addCollisionObject(&p.stand_in, btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Asleep, so the step does not refresh its bounds; this function does when it moves.
        p.stand_in.forceActivationState(ISLAND_SLEEPING);
        p.standing = true;
    } else if (!(p.stood == p.now) || p.reshaped) {
        p.stand_in.setWorldTransform(t);
        dynamics_.updateSingleAabb(&p.stand_in);
    }
    p.stood = p.now;
}

void PhysicsWorld::SceneWorld::syncBodies(float dt) {
    for (auto& owned : bodies_) {
        BodyProxy& b = *owned;
        const SceneObject& o = b.body->object();
        if (!o.activeInHierarchy() || o.destroyPending()) {
            takeOut(b);
            continue;
        }
        const Pose pose{o.position(), o.rotation()};
        rebuildIfChanged(b, pose);
        if (!b.in_world) enterWorld(b, pose);
        if (b.body->followsObject())
            moveFollower(b, pose);
        else
            pushMotion(b, pose, dt);
        b.pre_step = pose;
    }
}

void PhysicsWorld::SceneWorld::takeOut(BodyProxy& b) {
    if (b.in_world) dynamics_.removeRigidBody(b.rigid.get());
    b.in_world = false;
}

void PhysicsWorld::SceneWorld::rebuildIfChanged(BodyProxy& b, const Pose& pose) {
    std::vector<BodyPart>& parts = parts_;
    parts.clear();
    const glm::quat to_body = glm::inverse(pose.rotation);
    for (const ColliderProxy* m : b.members)
        parts.push_back(
            {m->serial,
             {to_body * (m->now.position - pose.position), glm::normalize(to_body * m->now.rotation)},
             m->size});
    const bool new_parts = !sameParts(parts, b.parts);
    const bool new_kind = b.body->followsObject() != b.built_follows || b.body->mass != b.built_mass;
    if (!new_parts && !new_kind) return;
    // Bullet wants a body out of the world while its shape or kind changes.
    takeOut(b);
    if (new_parts) rebuildShape(b, parts);
    applyKind(b);
}

void PhysicsWorld::SceneWorld::rebuildShape(BodyProxy& b, std::vector<BodyPart> parts) {
    auto compound = std::make_unique<btCompoundShape>(false);
    std::vector<std::unique_ptr<btConvexShape>> shapes;
    for (const BodyPart& part : parts) {
        shapes.push_back(makeShape(part.size));
        compound->addChildShape(toBt(part.relative), shapes.back().get());
    }
    // Most bodies are one shape on their own object; Bullet tests those faster without a compound.
    const bool alone = parts.size() == 1 && samePart(parts[0], {parts[0].serial, Pose{}, parts[0].size});
    b.shape = alone ? static_cast<btCollisionShape*>(shapes[0].get()) : compound.get();
    b.rigid->setCollisionShape(b.shape);
    b.compound = std::move(compound);
    b.part_shapes = std::move(shapes);
    b.parts = std::move(parts);
}

void PhysicsWorld::SceneWorld::applyKind(BodyProxy& b) {
    RigidBody& rb = *b.body;
    btRigidBody& rigid = *b.rigid;
    const bool follows = rb.followsObject();
    if (follows) {
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        const btScalar mass = std::max(rb.mass, 1e-6f);
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        b.shape->calculateLocalInertia(mass, inertia);
        // A body with no solid shape still turns, as a ball of half a unit would.
        if (!(inertia.x() > 0.0f && inertia.y() > 0.0f && inertia.z() > 0.0f))
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        rigid.setMassProps(mass, inertia);
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    rigid.updateInertiaTensor();
    // Continuous detection against solid shapes, so a fast small body cannot pass through the ground.
    btVector3 low, high;
    b.shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    const btScalar smallest = std::max(std::min({half.x(), half.y(), half.z()}), btScalar(0.0f));
    rigid.setCcdMotionThreshold(smallest);
    rigid.setCcdSweptSphereRadius(smallest * 0.5f);
    b.built_follows = follows;
    b.built_mass = rb.mass;
}

void PhysicsWorld::SceneWorld::enterWorld(BodyProxy& b, const Pose& pose) {
    const btTransform t = toBt(pose);
    b.rigid->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    b.rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    b.rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    b.rigid->clearForces();
    dynamics_.addRigidBody(b.rigid.get());
    b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    b.in_world = true;
    b.placed = pose;
}

void PhysicsWorld::SceneWorld::moveFollower(BodyProxy& b, const Pose& pose) {
    RigidBody& rb = *b.body;
    const btTransform t = toBt(pose);
    b.rigid->setWorldTransform(t);
    // Bullet gives a kinematic body the speed of its move, to push what it meets; a jump
    // across the scene is a new place, not a speed.
    if (glm::distance(pose.position, b.placed.position) > kMaxSweepDistance)
        b.rigid->setInterpolationWorldTransform(t);
    rb.velocity_ *= freePositionAxes(rb.constraints);
    rb.angular_velocity_ *= freeRotationAxes(rb.constraints);
    b.placed = pose;
}

void PhysicsWorld::SceneWorld::pushMotion(BodyProxy& b, const Pose& pose, float dt) {
    RigidBody& rb = *b.body;
    btRigidBody& rigid = *b.rigid;
    if (!(pose == b.placed)) {
        const btTransform t = toBt(pose);
        rigid.setWorldTransform(t);
        rigid.setInterpolationWorldTransform(t);
    }
    const glm::vec3 free_position = freePositionAxes(rb.constraints);
    const glm::vec3 free_rotation = freeRotationAxes(rb.constraints);
    rb.velocity_ *= free_position;
    rb.angular_velocity_ *= free_rotation;
    rigid.setLinearFactor(toBt(free_position));
    rigid.setAngularFactor(toBt(free_rotation));
    rigid.setLinearVelocity(toBt(rb.velocity_));
    rigid.setAngularVelocity(toBt(rb.angular_velocity_));
    const int flags = rigid.getFlags();
    rigid.setFlags(rb.gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(rb.gravity ? toBt(gravity_) : btVector3(0.0f, 0.0f, 0.0f));
    rigid.setDamping(bulletDamping(rb.drag, dt), bulletDamping(rb.angular_drag, dt));
}

void PhysicsWorld::SceneWorld::writeBack() {
    moved_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const BodyProxy& b = *bodies_[i];
        if (b.in_world && !b.body->followsObject()) moved_.emplace_back(depthOf(b.body->object()), i);
    }
    // Parents first, so a body below another keeps the place the simulation gave it; bodies of
    // one depth keep the order they were made in.
    std::sort(moved_.begin(), moved_.end());
    for (const auto& [depth, index] : moved_) {
        BodyProxy* b = bodies_[index].get();
        RigidBody& rb = *b->body;
        const Pose result = toPose(b->rigid->getWorldTransform());
        const glm::vec3 free_position = freePositionAxes(rb.constraints);
        // Frozen axes stay exactly where they were, whatever Bullet's solver made of them.
        const glm::vec3 position = glm::mix(b->pre_step.position, result.position, free_position);
        const bool turns = (rb.constraints & RigidBody::kFreezeRotation) != RigidBody::kFreezeRotation;
        rb.object().setPosition(position);
        rb.object().setRotation(turns ? result.rotation : b->pre_step.rotation);
        rb.velocity_ = toGlm(b->rigid->getLinearVelocity()) * free_position;
        rb.angular_velocity_ = toGlm(b->rigid->getAngularVelocity()) * freeRotationAxes(rb.constraints);
    }
    for (const auto& [depth, index] : moved_) {
        BodyProxy& b = *bodies_[index];
        b.placed = {b.body->object().position(), b.body->object().rotation()};
    }
}

// ---- Contacts ----

const ContactBook::Changes& PhysicsWorld::SceneWorld::detectContacts() {
    // Colliders of bodies may have moved in the step.
    Placer placer;
    for (auto& p : colliders_)
        if (p->live && p->body) p->now = placer.place(*p->collider).pose;
    for (auto& p : colliders_)
        if (p->live) placeSensor(*p);
    passed_.clear();
    for (auto& p : colliders_) {
        if (!p->live) continue;
        if (!p->fresh) sweep(*p, passed_);
        p->sensed = p->now;
        p->fresh = false;
        p->reshaped = false;
    }
    overlappingPairs(pairs_);
    book_.advance(pairs_, passed_, changes_);
    return changes_;
}

void PhysicsWorld::SceneWorld::placeSensor(ColliderProxy& p) {
    if (!p.sensing) {
        p.sensor.setWorldTransform(toBt(p.now));
        const bool t = p.collider->trigger;
        contacts_.addCollisionObject(&p.sensor, t ? kTriggerGroup : kSolidGroup,
                                     t ? (kTriggerGroup | kSolidGroup) : kTriggerGroup);
        p.sensing = true;
        p.sensing_trigger = t;
        p.fresh = true;
    } else if (!(p.now == p.sensed) || p.reshaped) {
        p.sensor.setWorldTransform(toBt(p.now));
        contacts_.updateSingleAabb(&p.sensor);
    }
}

void PhysicsWorld::SceneWorld::sweep(ColliderProxy& p, std::vector<uint64_t>& through) {
    const float distance = glm::distance(p.start.position, p.now.position);
    // To pass something unseen a collider must move farther than its own thickness in one step.
    if (distance <= 2.0f * smallestExtent(p.size) || distance > kMaxSweepDistance) return;
    SweepHits hits(p);
    contacts_.convexSweepTest(p.shape.get(), toBt(p.start), toBt(p.now), hits, 0.0f);
    for (ColliderProxy* other : hits.hits)
        if (other->live && other->owner != p.owner)
            through.push_back(ContactBook::key(p.serial, other->serial));
}

void PhysicsWorld::SceneWorld::overlappingPairs(std::vector<uint64_t>& pairs) {
    // Points kept from earlier steps are dropped, so what is left is this step's geometry only.
    for (int i = 0; i < contact_dispatcher_.getNumManifolds(); ++i)
        contact_dispatcher_.getManifoldByIndexInternal(i)->clearManifold();
    contacts_.computeOverlappingPairs();
    contact_dispatcher_.dispatchAllCollisionPairs(contact_broadphase_.getOverlappingPairCache(),
                                                  contacts_.getDispatchInfo(), &contact_dispatcher_);
    pairs.clear();
    for (int i = 0; i < contact_dispatcher_.getNumManifolds(); ++i) {
        const btPersistentManifold* m = contact_dispatcher_.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= 0.0f;
        if (!touching) continue;
        const ColliderProxy* a = proxyOf(m->getBody0());
        const ColliderProxy* b = proxyOf(m->getBody1());
        if (a->owner != b->owner) pairs.push_back(ContactBook::key(a->serial, b->serial));
    }
}

ColliderProxy* PhysicsWorld::SceneWorld::colliderBySerial(uint32_t serial) const {
    auto it =
        std::lower_bound(colliders_.begin(), colliders_.end(), serial,
                         [](const std::unique_ptr<ColliderProxy>& p, uint32_t s) { return p->serial < s; });
    return it != colliders_.end() && (*it)->serial == serial ? it->get() : nullptr;
}

// Still in the world during the step's deliveries: a controller may have switched it off,
// deactivated or destroyed it in reaction to an earlier contact.
bool PhysicsWorld::SceneWorld::present(const ColliderProxy& p) {
    const Collider& c = *p.collider;
    const SceneObject& o = c.object();
    return c.enabled && !c.left_world_ && o.activeInHierarchy() && !o.destroyPending();
}

void PhysicsWorld::SceneWorld::deliver(const ContactBook::Changes& changes) {
    // Objects are destroyed only at the end of the frame, so every proxy named here stays valid;
    // what a reaction may change is whether a collider is still present.
    for (uint64_t key : changes.entered) deliverPair(key, true);
    for (uint64_t key : changes.exited) deliverPair(key, false);
}

void PhysicsWorld::SceneWorld::deliverPair(uint64_t key, bool entered) {
    ColliderProxy* a = colliderBySerial(ContactBook::lower(key));
    ColliderProxy* b = colliderBySerial(ContactBook::higher(key));
    if (!a || !b) return;
    struct Call {
        SceneObject* receiver;
        Collider* other;
    };
    // Each collider's object hears of the other, then the object of its body when that is another.
    const Call calls[] = {{&a->collider->object(), b->collider},
                          {a->owner, b->collider},
                          {&b->collider->object(), a->collider},
                          {b->owner, a->collider}};
    Engine& engine = scene_.engine();
    for (size_t i = 0; i < std::size(calls); ++i) {
        if (i % 2 == 1 && calls[i].receiver == calls[i - 1].receiver) continue;
        if (!present(*a) || !present(*b)) return;
        if (entered)
            engine.deliverTriggerEntered(*calls[i].receiver, *calls[i].other);
        else
            engine.deliverTriggerExited(*calls[i].receiver, *calls[i].other);
    }
}

// ---- The hook ----

PhysicsWorld::PhysicsWorld(glm::vec3 gravity) : gravity_(gravity) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not reach it any more.
    for (auto& [scene, world] : scenes_) world->detachAll();
}

PhysicsWorld* PhysicsWorld::of(const Component& component) {
    Scene& scene = component.scene();
    if (!scene.hasEngine()) return nullptr;
    return dynamic_cast<PhysicsWorld*>(scene.engine().physics());
}

PhysicsWorld::SceneWorld& PhysicsWorld::worldOf(Scene& scene) {
    auto it = scenes_.find(&scene);
    if (it != scenes_.end()) return *it->second;
    SceneWorld& world =
        *scenes_.emplace(&scene, std::make_unique<SceneWorld>(*this, scene, gravity_)).first->second;
    // The world may have been installed after the scene was made: take in what is there.
    for (const auto& object : scene.objects()) {
        for (const auto& component : object->components()) {
            if (auto* c = dynamic_cast<Collider*>(component.get()); c && !c->proxy_) world.add(*c);
            if (auto* b = dynamic_cast<RigidBody*>(component.get()); b && !b->proxy_) world.add(*b);
        }
    }
    return world;
}

// A world made just now has already taken the component in with the rest of its scene.
void PhysicsWorld::add(Collider& collider) {
    SceneWorld& world = worldOf(collider.scene());
    if (!collider.proxy_) world.add(collider);
}

void PhysicsWorld::add(RigidBody& body) {
    SceneWorld& world = worldOf(body.scene());
    if (!body.proxy_) world.add(body);
}

void PhysicsWorld::release(Collider& collider) {
    if (!collider.proxy_) return;
    SceneWorld& home = *collider.proxy_->home;
    home.remove(collider);
    home.physics().dropIfEmpty(home);
}

void PhysicsWorld::release(RigidBody& body) {
    if (!body.proxy_) return;
    SceneWorld& home = *body.proxy_->home;
    home.remove(body);
    home.physics().dropIfEmpty(home);
}

void PhysicsWorld::dropIfEmpty(SceneWorld& world) {
    if (!world.empty()) return;
    std::erase_if(scenes_, [&world](const auto& entry) { return entry.second.get() == &world; });
}

void PhysicsWorld::step(Scene& scene, float step) {
    worldOf(scene).step(step);
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
    auto it = scenes_.find(&scene);
    if (it == scenes_.end()) return;
    it->second->detachAll();
    scenes_.erase(it);
}

size_t PhysicsWorld::contactCount(const Scene& scene) const {
    auto it = scenes_.find(&scene);
    return it == scenes_.end() ? 0 : it->second->contactCount();
}

}  // namespace golazor
