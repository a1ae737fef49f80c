// The goalkeeper's walk between its two markers and the pitch's texture scroller, each on a
// small field of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "classic/portero_controller.h"
#include "classic/scroll_tex.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "platform/render/renderers.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

constexpr float kStep = 0.02f;

json object(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

json trigger(const std::string& name, float x, float width = 0.2f) {
    json o =
        object(name, {{{"type", "Collider"}, {"shape", "box"}, {"size", {width, 1, 1}}, {"trigger", true}}});
    o["position"] = {x, 0, 20};
    return o;
}

// The keeper in the goal mouth at x 0, walking between "Cube_start" at x -2 and "Cube_end" at 2.
struct KeeperField : EngineHarness {
    explicit KeeperField(float speed = 2.0f, float cube_x = 2.0f) {
        json keeper =
            object("Enem_row2",
                   {{{"type", "Collider"}, {"shape", "box"}, {"size", {0.4, 1, 0.4}}, {"trigger", true}},
                    {{"type", "PorteroController"}, {"speed", speed}}},
                   {object("Enem_hit", json::array(), {object("Body", {{{"type", "Animator"}}})})});
        keeper["position"] = {0, 0, 20};
        start("Classic", sceneOf({keeper, trigger("Cube_start", -cube_x), trigger("Cube_end", cube_x),
                                  trigger("Pasillo", 0.0f, 10.0f)}));
    }

    SceneObject& keeperObject() { return *scene().tryFindAny("Enem_row2"); }
    PorteroController& keeper() { return keeperObject().get<PorteroController>(); }
    Animator& body() { return scene().tryFindAny("Enem_row2/Enem_hit/Body")->get<Animator>(); }
    float x() { return keeperObject().position().x; }
    void steps(int n) { frames(n, kStep); }
    // Runs until the keeper turns back from a marker, `limit` frames at most.
    void walkToTurn(int limit = 400) {
        float last = x();
        for (int i = 0; i < limit; ++i) {
            steps(1);
            if (x() < last) return;
            last = x();
        }
    }
};

TEST(GoalKeeper, WalksAlongXAtItsSpeedFacingRight) {
    KeeperField field;
    const glm::vec3 start = field.keeperObject().position();
    field.steps(25);
    // 25 frames of 0.02 s at 2 units per second; y and z stay where they were.
    EXPECT_NEAR(field.x(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(field.keeperObject().position().y, start.y);
    EXPECT_FLOAT_EQ(field.keeperObject().position().z, start.z);
    EXPECT_TRUE(field.body().GetBool("Right"));
    EXPECT_FALSE(field.body().GetBool("Left"));
}

TEST(GoalKeeper, NeverCoversMoreThanOneUnitInAFrame) {
    // 100 units per second would be 2 units in a 0.02 s frame; the markers are out of reach.
    KeeperField field(100.0f, 50.0f);
    field.steps(1);
    EXPECT_NEAR(field.x(), 1.0f, 1e-5f);
}

TEST(GoalKeeper, TurnsOnlyAtTheTwoMarkers) {
    // The wide "Pasillo" trigger around the goal mouth is touched too and changes nothing.
    KeeperField field;
    field.walkToTurn();
    EXPECT_GT(field.x(), 1.5f);
    EXPECT_LT(field.x(), 2.2f);
    EXPECT_TRUE(field.body().GetBool("Left"));
    EXPECT_FALSE(field.body().GetBool("Right"));

    // Back along -x until "Cube_start" sends it right again, 2 s later.
    float lowest = field.x();
    for (int i = 0; i < 150; ++i) {
        field.steps(1);
        lowest = std::min(lowest, field.x());
    }
    EXPECT_LT(lowest, -1.5f);
    EXPECT_GT(lowest, -2.2f);
    EXPECT_GT(field.x(), lowest);
    EXPECT_TRUE(field.body().GetBool("Right"));
}

TEST(GoalKeeper, DisableStandsAtTheStartAndKeepsTheDirection) {
    KeeperField field;
    field.walkToTurn();
    field.steps(5);
    field.keeper().Disable();
    EXPECT_FALSE(field.keeper().active);
    EXPECT_FLOAT_EQ(field.x(), 0.0f);

    field.steps(20);
    EXPECT_FLOAT_EQ(field.x(), 0.0f);

    // Walking again, it goes on towards -x as it did before.
    field.keeper().active = true;
    field.steps(10);
    EXPECT_NEAR(field.x(), -0.4f, 1e-4f);
    EXPECT_TRUE(field.body().GetBool("Left"));
}

TEST(GoalKeeper, InactiveFromTheSceneStandsStill) {
    KeeperField field;
    field.keeper().active = false;
    field.steps(10);
    EXPECT_FLOAT_EQ(field.x(), 0.0f);
}

// A scroller on a plane sharing its material with a second plane; optionally the course's
// section picker with its multiplier.
struct ScrollField : EngineHarness {
    explicit ScrollField(bool with_obstacles, float multiplier = 1.0f) {
        const json pitch_material = {{"name", "Pitch"}, {"texture", "stripes"}};
        json objects = json::array(
            {object("Plane_start",
                    {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", pitch_material}},
                     {{"type", "ScrollTex"}, {"ScrollX", 0.1f}, {"ScrollY", -0.25f}}}),
             object("Plane_other", {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", "Pitch"}}})});
        if (with_obstacles)
            objects.push_back(
                object("Obstacles", {{{"type", "ObstacleController"}, {"multiplier", multiplier}}}));
        start("Endless", sceneOf(objects));
    }

    SceneObject& plane() { return *scene().tryFindAny("Plane_start"); }
    ScrollTex& scroller() { return plane().get<ScrollTex>(); }
    glm::vec2 offset() { return plane().get<MeshRenderer>().material().offset; }
    float t() { return static_cast<float>(engine.time().time()); }
};

TEST(GoalScrollTex, OffsetIsTheGameTimeTimesTheSpeedsOnItsOwnMaterial) {
    ScrollField field(false);
    field.frames(30, kStep);
    ASSERT_GT(field.t(), 0.5f);
    EXPECT_NEAR(field.offset().x, field.t() * 0.1f, 1e-5f);
    EXPECT_NEAR(field.offset().y, field.t() * -0.25f, 1e-5f);
    // The other plane keeps the shared material, untouched.
    SceneObject& other = *field.scene().tryFindAny("Plane_other");
    EXPECT_EQ(other.get<MeshRenderer>().sharedMaterial().offset, glm::vec2(0.0f));
}

TEST(GoalScrollTex, NewSpeedJumpsToTheNewProductAtOnce) {
    ScrollField field(false);
    field.frames(30, kStep);
    field.scroller().ScrollY = 0.5f;
    field.frames(1, kStep);
    EXPECT_NEAR(field.offset().y, field.t() * 0.5f, 1e-5f);
}

TEST(GoalScrollTex, StandsStillWhileTimeStands) {
    ScrollField field(false);
    field.frames(10, kStep);
    const glm::vec2 before = field.offset();
    field.engine.time().setTimeScale(0.0f);
    field.frames(10, kStep);
    EXPECT_EQ(field.offset(), before);
}

TEST(GoalScrollTex, CourseMultiplierScalesBothParts) {
    ScrollField field(true, 1.5f);
    field.frames(30, kStep);
    EXPECT_NEAR(field.offset().x, field.t() * 0.1f * 1.5f, 1e-5f);
    EXPECT_NEAR(field.offset().y, field.t() * -0.25f * 1.5f, 1e-5f);
}

}  // namespace
}  // namespace golazor::test
