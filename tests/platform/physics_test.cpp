#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/data/scene_library.h"
#include "platform/frame/headless_platform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace golazor::test {
namespace {

// One contact call as a probe heard it: "Gate entered Runner", and the frame it came in.
struct Heard {
    std::string text;
    int64_t frame;
};
std::vector<Heard> heard;

class PhysicsProbeController;
// What a probe does after noting a call, by its text.
std::map<std::string, std::function<void(PhysicsProbeController&, Collider&)>> reactions;

class PhysicsProbeController : public Controller {
  public:
    void onTriggerEntered(Collider& other) override { note("entered", other); }
    void onTriggerExited(Collider& other) override { note("exited", other); }

  private:
    void note(const std::string& what, Collider& other) {
        const std::string text = object().name() + " " + what + " " + other.object().name();
        heard.push_back({text, time().frameCount()});
        auto it = reactions.find(text);
        if (it != reactions.end()) it->second(*this, other);
    }
};

GOLAZOR_REGISTER(PhysicsProbeController) {}

/// Moves its object by `velocity` (units per second) each frame, as most of the game moves things.
class PhysicsMoverController : public Controller {
  public:
    glm::vec3 velocity{0.0f};
    /// Through the object's RigidBody::movePosition instead of setting the position.
    bool by_body = false;

    void onFrame() override {
        const glm::vec3 next = object().position() + velocity * time().deltaTime();
        if (by_body)
            object().get<RigidBody>().movePosition(next);
        else
            object().setPosition(next);
    }
};

GOLAZOR_REGISTER(PhysicsMoverController) {
    type.field("velocity", &PhysicsMoverController::velocity)
        .field("by_body", &PhysicsMoverController::by_body);
}

using nlohmann::json;

constexpr float kStep = 0.02f;

json vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}
json box(const glm::vec3& size, bool trigger) {
    return {{"type", "Collider"}, {"shape", "box"}, {"size", vec(size)}, {"trigger", trigger}};
}
json sphere(float radius, bool trigger) {
    return {{"type", "Collider"}, {"shape", "sphere"}, {"radius", radius}, {"trigger", trigger}};
}
json body(json fields = json::object()) {
    fields["type"] = "RigidBody";
    return fields;
}
json probe() {
    return {{"type", "PhysicsProbeController"}};
}
json mover(const glm::vec3& velocity, bool by_body = false) {
    return {{"type", "PhysicsMoverController"}, {"velocity", vec(velocity)}, {"by_body", by_body}};
}
json object(const std::string& name, const glm::vec3& position, json components,
            json children = json::array()) {
    return {{"name", name}, {"position", vec(position)}, {"components", components}, {"children", children}};
}
// A static floor whose top is at height `top`.
json ground(float top) {
    return object("Ground", {0.0f, top - 0.5f, 0.0f}, {box({200.0f, 1.0f, 200.0f}, false)});
}

std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Heard& h : heard) out.push_back(h.text);
    return out;
}
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The engine on headless services with the physics world installed, one step per frame.
class PhysicsTest : public ::testing::Test, protected HeadlessPlatform {
  protected:
    void SetUp() override {
        heard.clear();
        reactions.clear();
    }
    void TearDown() override { reactions.clear(); }

    Scene& start(json objects, const std::string& name = "PhysicsFixture") {
        engine.library().addScene(name, {{"objects", std::move(objects)}});
        EXPECT_TRUE(engine.start(name)) << "scene did not load";
        return *engine.scene();
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) frame(kStep);
    }
    SceneObject& at(const std::string& path) { return *engine.scene()->tryFindAny(path); }
    RigidBody& rb(const std::string& path) { return at(path).get<RigidBody>(); }
    size_t contacts() { return physics.contactCount(*engine.scene()); }
};

TEST_F(PhysicsTest, AnOverlapIsEnteredAndExitedOnceOnBothSides) {
    start({object("Gate", {0.0f, 0.0f, 5.0f}, {box({2.0f, 2.0f, 0.5f}, true), probe()}),
           // Two solid colliders pass through each other unreported.
           object("Wall", {0.0f, 0.0f, 2.0f}, {box({2.0f, 2.0f, 0.5f}, false), probe()}),
           object("Runner", {0.0f, 0.0f, 0.0f}, {sphere(0.25f, false), probe(), mover({0.0f, 0.0f, 5.0f})})});
    float entered_at = 0.0f;
    float exited_at = 0.0f;
    reactions["Runner entered Gate"] = [&](PhysicsProbeController& p, Collider&) {
        entered_at = p.object().position().z;
    };
    reactions["Runner exited Gate"] = [&](PhysicsProbeController& p, Collider&) {
        exited_at = p.object().position().z;
    };
    steps(150);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Gate entered Runner", "Runner entered Gate",
                                                 "Gate exited Runner", "Runner exited Gate"}));
    // The sphere reaches the gate's near face at z 4.5 and clears the far one past 5.5.
    EXPECT_GE(entered_at, 4.45f);
    EXPECT_LE(entered_at, 4.61f);
    EXPECT_GT(exited_at, 5.5f);
    EXPECT_LE(exited_at, 5.61f);
    EXPECT_EQ(contacts(), 0u);
}

TEST_F(PhysicsTest, ContactsOfOneStepComeInTheOrderTheCollidersWereMade) {
    // Three triggers side by side, made in the order C, A, B; a wide box appears over all three.
    start({object("C", {-1.0f, 0.0f, 0.0f}, {box({0.8f, 1.0f, 1.0f}, true), probe()}),
           object("A", {0.0f, 0.0f, 0.0f}, {box({0.8f, 1.0f, 1.0f}, true), probe()}),
           object("B", {1.0f, 0.0f, 0.0f}, {box({0.8f, 1.0f, 1.0f}, true), probe()}),
           {{"name", "Slab"}, {"active", false}, {"components", {box({3.0f, 1.0f, 1.0f}, false), probe()}}}});
    steps(2);
    EXPECT_TRUE(heard.empty());
    at("Slab").setActive(true);
    steps(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"C entered Slab", "Slab entered C", "A entered Slab",
                                                 "Slab entered A", "B entered Slab", "Slab entered B"}));
}

TEST_F(PhysicsTest, ShapesBelowABodyReportToTheBodysObjectToo) {
    json ball =
        object("Ball", {0.0f, -0.8f, 0.6f}, {sphere(0.2f, true), body({{"kinematic", true}}), probe()});
    json roll = object("Player_Roll", {0.0f, 0.0f, 0.0f}, {box({1.0f, 2.0f, 1.0f}, false), probe()});
    json head = object("Player_Head", {0.0f, 0.8f, 0.0f}, {sphere(0.3f, true), probe()});
    start({object("Player", {0.0f, 0.0f, 0.0f}, {body({{"constraints", 116}}), probe()},
                  {{{"name", "Player_colliders"}, {"children", {roll, head}}}, ball}),
           object("Door", {0.0f, 1.4f, 0.0f}, {box({2.0f, 1.0f, 2.0f}, true), probe()})});
    steps(1);
    // The shapes of the player never touch each other; the ball has a body of its own, so its
    // contact with the rolling shape is reported, and the player hears both shapes meet the door.
    EXPECT_EQ(sorted(texts()),
              sorted({"Door entered Player_Roll", "Player_Roll entered Door", "Player entered Door",
                      "Door entered Player_Head", "Player_Head entered Door", "Player entered Door",
                      "Ball entered Player_Roll", "Player_Roll entered Ball", "Player entered Ball"}));
    // Moving the player carries its shapes out of the door; the ball goes along with them.
    heard.clear();
    rb("Player").movePosition({0.0f, 0.0f, 5.0f});
    steps(1);
    EXPECT_EQ(sorted(texts()),
              sorted({"Door exited Player_Roll", "Player_Roll exited Door", "Player exited Door",
                      "Door exited Player_Head", "Player_Head exited Door", "Player exited Door"}));
}

struct LeaveCase {
    const char* name;
    std::function<void(PhysicsTest&, SceneObject& crate, bool on)> switch_to;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsLeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PhysicsLeaveTest, LeavingTheWorldDropsTheContactWithoutExitAndComingBackEntersAgain) {
    start({object("Zone", {0.0f, 0.0f, 0.0f}, {box({4.0f, 4.0f, 4.0f}, true), probe()}),
           object("Holder", {0.0f, 0.0f, 0.0f}, json::array(),
                  {object("Crate", {0.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, false), probe()})})});
    SceneObject& crate = at("Holder/Crate");
    steps(1);
    ASSERT_EQ(texts(), (std::vector<std::string>{"Zone entered Crate", "Crate entered Zone"}));

    heard.clear();
    GetParam().switch_to(*this, crate, false);
    steps(3);
    EXPECT_TRUE(heard.empty()) << "no exit when it leaves";
    EXPECT_EQ(contacts(), 0u);

    GetParam().switch_to(*this, crate, true);
    steps(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Zone entered Crate", "Crate entered Zone"}));

    // Off and on again between two steps is a leave too: the overlap is entered anew.
    heard.clear();
    GetParam().switch_to(*this, crate, false);
    GetParam().switch_to(*this, crate, true);
    steps(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Zone entered Crate", "Crate entered Zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsLeaveTest,
    ::testing::Values(LeaveCase{"SwitchedOff", [](PhysicsTest&, SceneObject& c,
                                                  bool on) { c.get<Collider>().setEnabled(on); }},
                      LeaveCase{"Deactivated",
                                [](PhysicsTest&, SceneObject& c, bool on) { c.setActive(on); }},
                      LeaveCase{"ParentDeactivated",
                                [](PhysicsTest&, SceneObject& c, bool on) { c.parent()->setActive(on); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ADestroyedColliderIsNeverCalledNorReportedAgain) {
    Scene& scene = start({object("Zone", {0.0f, 0.0f, 0.0f}, {box({4.0f, 4.0f, 4.0f}, true), probe()}),
                          object("Crate", {0.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, false), probe()})});
    steps(1);
    heard.clear();
    scene.destroy(at("Crate"));
    steps(3);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(contacts(), 0u);
    EXPECT_EQ(scene.tryFindAny("Crate"), nullptr);
}

TEST_F(PhysicsTest, AReactionThatRemovesAnotherColliderStopsItsPendingCalls) {
    Scene& scene = start({object("Mine", {0.0f, 0.0f, 0.0f}, {box({4.0f, 1.0f, 1.0f}, true), probe()}),
                          object("A", {-1.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, false), probe()}),
                          object("B", {1.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, false), probe()}),
                          object("C", {1.0f, 0.0f, 0.0f}, {sphere(0.3f, true), probe()})});
    // The mine hears A first; in reaction it deactivates B and destroys C, which were entered in
    // the same step.
    reactions["Mine entered A"] = [&](PhysicsProbeController&, Collider&) {
        at("B").setActive(false);
        scene.destroy(at("C"));
    };
    steps(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Mine entered A", "A entered Mine"}));
    // B never heard of its contact; back in the world it is entered as new.
    heard.clear();
    reactions.clear();
    at("B").setActive(true);
    steps(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Mine entered B", "B entered Mine"}));
}

TEST_F(PhysicsTest, AKinematicMoveHappensInTheNextStep) {
    start({object("Lift", {0.0f, 0.0f, 0.0f},
                  {body({{"kinematic", true}}), box({1.0f, 1.0f, 1.0f}, false), probe()}),
           object("Player", {0.0f, -0.6960974f, 0.0f},
                  {body({{"constraints", 116}}), box({1.0f, 1.0f, 1.0f}, false)}),
           object("Zone", {3.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, true), probe()})});
    steps(1);
    rb("Lift").movePosition({3.0f, 0.0f, 0.0f});
    rb("Player").movePosition({-2.0f, -0.6960974f, 1.5f});
    EXPECT_EQ(at("Lift").position(), glm::vec3(0.0f));
    // No step at time scale 0, so no move either.
    engine.time().setTimeScale(0.0f);
    steps(2);
    EXPECT_EQ(at("Lift").position(), glm::vec3(0.0f));
    EXPECT_TRUE(heard.empty());
    engine.time().setTimeScale(1.0f);
    steps(1);
    EXPECT_EQ(at("Lift").position(), glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(at("Player").position(), glm::vec3(-2.0f, -0.6960974f, 1.5f));
    // The contacts of the step are those of the new place.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Lift entered Zone", "Zone entered Lift"}));
}

TEST_F(PhysicsTest, TheDoubleJumpRisesOnTheImpulseLandsAndIsHeldAgain) {
    constexpr float kStand = -0.6960974f;
    start({ground(kStand - 0.5f),
           object("Player", {0.3f, kStand, -1.2f},
                  {body({{"mass", 1.0}, {"constraints", 116}}), box({1.0f, 1.0f, 1.0f}, false)})});
    RigidBody& player = rb("Player");
    steps(10);
    EXPECT_EQ(at("Player").position(), glm::vec3(0.3f, kStand, -1.2f)) << "held by the mask";

    player.setFree();
    player.addImpulse({0.0f, 2.5f, 0.0f});
    EXPECT_EQ(player.velocity(), glm::vec3(0.0f, 2.5f, 0.0f));
    float highest = kStand;
    for (int i = 0; i < 25; ++i) {
        steps(1);
        highest = std::max(highest, at("Player").position().y);
    }
    // 2.5 units per second up against gravity: about 0.32 units high, and down again by 0.5 s.
    EXPECT_NEAR(highest - kStand, 0.31f, 0.02f);
    EXPECT_NEAR(at("Player").position().y, kStand, 0.05f);

    player.constraints = 116;
    at("Player").setPosition({at("Player").localPosition().x, kStand, at("Player").localPosition().z});
    steps(50);
    const glm::vec3 p = at("Player").position();
    EXPECT_EQ(p.y, kStand);
    EXPECT_NEAR(p.x, 0.3f, 1e-3f);
    EXPECT_NEAR(p.z, -1.2f, 1e-3f);
    EXPECT_EQ(player.velocity().y, 0.0f);
}

TEST_F(PhysicsTest, AFrozenAxisHoldsExactlyEvenWhenPushed) {
    // The player's shape reaches 0.1 into the ground, which pushes it up; its height is frozen.
    start({ground(0.1f), object("Player", {0.0f, 0.5f, 0.0f},
                                {body({{"constraints", 116}}), box({1.0f, 1.0f, 1.0f}, false)})});
    steps(50);
    EXPECT_EQ(at("Player").position().y, 0.5f);
    EXPECT_EQ(at("Player").rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(rb("Player").velocity().y, 0.0f);
}

TEST_F(PhysicsTest, KnockedAwayThingsFlyLandAndRollWithoutFallingThroughTheGround) {
    start({ground(0.0f),
           object("Fence", {0.0f, 0.5f, 0.0f},
                  {body({{"constraints", 126}}), box({1.0f, 1.0f, 0.2f}, false), probe()}),
           object("Barrel", {4.0f, 0.3f, 0.0f}, {body({{"constraints", 126}}), sphere(0.3f, false)}),
           object("Ball", {0.0f, 0.5f, -3.0f}, {sphere(0.2f, true), mover({0.0f, 0.0f, 10.0f})})});
    reactions["Fence entered Ball"] = [&](PhysicsProbeController& fence, Collider&) {
        RigidBody& body = fence.object().get<RigidBody>();
        body.constraints = RigidBody::kFreezeNone;
        body.addImpulse({0.0f, 10.0f, 10.0f});
        rb("Barrel").setFree();
        rb("Barrel").addImpulse({0.0f, 0.0f, 3.0f});
        at("Ball").get<PhysicsMoverController>().velocity = glm::vec3(0.0f);
    };
    steps(10);
    // Frozen in every axis, nothing falls before the hit.
    EXPECT_EQ(at("Fence").position(), glm::vec3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(at("Barrel").position(), glm::vec3(4.0f, 0.3f, 0.0f));
    steps(15);
    ASSERT_EQ(texts().front(), "Fence entered Ball");
    float fence_lowest = 10.0f;
    float barrel_lowest = 10.0f;
    for (int i = 0; i < 300; ++i) {
        steps(1);
        fence_lowest = std::min(fence_lowest, at("Fence").position().y);
        barrel_lowest = std::min(barrel_lowest, at("Barrel").position().y);
    }
    // The fence flew about 20 units and came to rest on the ground, the barrel rolled along it.
    const glm::vec3 fence = at("Fence").position();
    EXPECT_GT(fence.z, 15.0f);
    EXPECT_GT(fence_lowest, 0.0f);
    EXPECT_GT(fence.y, 0.08f);
    EXPECT_LT(fence.y, 0.6f);
    EXPECT_LT(glm::length(rb("Fence").velocity()), 0.5f);
    const glm::vec3 barrel = at("Barrel").position();
    EXPECT_GT(barrel.z, 5.0f);
    EXPECT_NEAR(barrel.y, 0.3f, 0.02f);
    EXPECT_GT(barrel_lowest, 0.28f);
}

struct FastCase {
    const char* name;
    float target_z;   // the centre of the thin target
    float thickness;  // its depth along the ball's path
    bool target_trigger;
    bool by_body;  // the ball is a kinematic body moved by movePosition
};

void PrintTo(const FastCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsFastBallTest : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(PhysicsFastBallTest, TheFastBallNeverPassesAThinTargetUnseen) {
    const FastCase& c = GetParam();
    json ball = {sphere(0.1f, true), probe(), mover({0.0f, 0.0f, 100.0f}, c.by_body)};
    if (c.by_body) ball.push_back(body({{"kinematic", true}}));
    start({object("Pasillo", {0.0f, 0.0f, c.target_z},
                  {box({1.0f, 1.0f, c.thickness}, c.target_trigger), probe()}),
           object("Ball", {0.0f, 0.0f, 0.0f}, ball)});
    steps(10);
    ASSERT_EQ(texts(), (std::vector<std::string>{"Pasillo entered Ball", "Ball entered Pasillo",
                                                 "Pasillo exited Ball", "Ball exited Pasillo"}));
    // At 2 units a step the ball is inside the target at no step: in and out within one.
    EXPECT_EQ(heard.front().frame, heard.back().frame);
}

INSTANTIATE_TEST_SUITE_P(Targets, PhysicsFastBallTest,
                         ::testing::Values(FastCase{"MidwayTrigger", 7.0f, 0.05f, true, false},
                                           FastCase{"JustPastAStep", 6.15f, 0.05f, true, false},
                                           FastCase{"JustBeforeAStep", 7.85f, 0.01f, true, false},
                                           FastCase{"SolidObstacle", 5.0f, 0.05f, false, false},
                                           FastCase{"BallWithBody", 7.0f, 0.05f, true, true}),
                         [](const ::testing::TestParamInfo<FastCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PhysicsTest, APutAcrossTheSceneIsNotSwept) {
    start({object("Pasillo", {0.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 0.05f}, true), probe()}),
           object("Ball", {0.0f, 0.0f, -10.0f}, {sphere(0.1f, true), probe()})});
    steps(1);
    at("Ball").setPosition({0.0f, 0.0f, 10.0f});
    steps(2);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PhysicsTest, ScaleAndCentreShapeTheCollider) {
    // A sphere of radius 0.5 at twice the scale, its centre 1 unit up (2 after the scale), just
    // reaches a trigger whose bottom is at height 2.9.
    start(
        {object("Roof", {0.0f, 3.4f, 0.0f}, {box({4.0f, 1.0f, 4.0f}, true), probe()}),
         {{"name", "Balloon"},
          {"scale", {1.0, 2.0, 1.0}},
          {"components",
           {{{"type", "Collider"}, {"shape", "sphere"}, {"center", {0, 1, 0}}, {"radius", 0.5}}, probe()}}}});
    steps(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Roof entered Balloon", "Balloon entered Roof"}));
    at("Balloon").setLocalScale({1.0f, 1.9f, 1.0f});
    steps(1);
    EXPECT_EQ(heard.back().text, "Balloon exited Roof");
}

TEST_F(PhysicsTest, AnUnknownShapeNameFailsTheLoad) {
    engine.library().addScene(
        "Bad",
        {{"objects", {object("Thing", {0.0f, 0.0f, 0.0f}, {{{"type", "Collider"}, {"shape", "cone"}}})}}});
    EXPECT_FALSE(engine.start("Bad"));
    EXPECT_TRUE(log.contains("Collider.shape"));
    EXPECT_TRUE(log.contains("\"box\" or \"sphere\""));
}

TEST_F(PhysicsTest, EachSceneHasAWorldOfItsOwn) {
    engine.library().addScene("Next",
                              {{"objects",
                                {object("Calm", {0.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, true), probe()}),
                                 object("Stone", {0.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, false)})}}});
    start({object("Zone", {0.0f, 0.0f, 0.0f}, {box({4.0f, 4.0f, 4.0f}, true), probe()}),
           object("Crate", {0.0f, 0.0f, 0.0f}, {box({1.0f, 1.0f, 1.0f}, false), probe()})});
    steps(1);
    engine.loadScene("Next");
    heard.clear();
    steps(2);
    // The old scene's contacts went with it, without exits; the new one has its own.
    EXPECT_EQ(engine.scene()->name(), "Next");
    EXPECT_EQ(texts(), std::vector<std::string>{"Calm entered Stone"});
    EXPECT_EQ(contacts(), 1u);
}

}  // namespace
}  // namespace golazor::test
