// The power-up trolley: who gets the power-up and how, its cycle and its bomb bonus, and the
// fresh model and rearming on every pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "course/carrito_obstacle_controller.h"
#include "platform/ui/image.h"
#include "tests/course/obstacle_fixture.h"

namespace golazor::test {
namespace {

using test::obstacles::CourseRig;

const std::vector<std::string> kCycle = {"bomb", "speed", "jump"};

std::string nextInCycle(const std::string& name) {
    for (size_t i = 0; i < kCycle.size(); ++i)
        if (kCycle[i] == name) return kCycle[(i + 1) % kCycle.size()];
    return "?";
}

void expectAwarded(CourseRig& r, const std::string& name) {
    EXPECT_EQ(r.player().powerup, name);
    EXPECT_TRUE(r.object("ButtonPowerup/Button").activeSelf());
    EXPECT_EQ(r.get<Image>("ButtonPowerup/Button").sprite, "btn_" + name);
}

TEST(TrolleyTest, RollingIntoItAwardsOnceAndUntagsItSoItDoesNoHarm) {
    CourseRig r;
    EXPECT_FALSE(r.object("ButtonPowerup/Button").activeSelf()) << "hidden until a trolley gives something";
    EXPECT_EQ(r.object("Trolley").tag(), "Obstacle");
    r.player().Roll();
    ASSERT_TRUE(r.object("Player_Roll").activeSelf());

    r.meet("Trolley", "Player");
    ASSERT_FALSE(r.player().powerup.empty());
    expectAwarded(r, r.player().powerup);
    EXPECT_EQ(r.player().powerup_total, 3);
    EXPECT_EQ(r.object("Trolley").tag(), "Untagged");
    EXPECT_EQ(r.player().life_total, 3) << "the untagged trolley does not hurt";
    const std::vector<std::string> lines = r.logLines(". powerup ");
    ASSERT_EQ(lines.size(), 1u);
    const std::string rand =
        std::to_string(std::find(kCycle.begin(), kCycle.end(), r.player().powerup) - kCycle.begin() + 1);
    // Numbered by the sections the course has run in a row.
    const int in_row = r.get<ObstacleController>("Obstacles").total_in_row;
    EXPECT_EQ(lines[0], std::to_string(in_row) + ". powerup " + rand + "---" + r.player().powerup);

    // Once per pass: out and in again gives nothing more.
    r.object("Trolley").setPosition({100.0f, 0.0f, 30.0f});
    r.steps(1);
    r.meet("Trolley", "Player");
    EXPECT_EQ(r.logLines(". powerup ").size(), 1u);
}

TEST(TrolleyTest, TheHeldBallOrRunningIntoItGivesNothing) {
    CourseRig r;
    // The held ball's sphere lies inside the player's running shape, so no place touches the
    // ball alone: the contact is handed over as the physics step would.
    r.engine.deliverTriggerEntered(r.object("Trolley"), r.get<Collider>("Ball"));
    r.steps(1);
    EXPECT_EQ(r.player().life_total, 3) << "the trolley must touch the ball alone";
    EXPECT_EQ(r.player().powerup, "");

    // Running into it, handed over both ways: with real shapes the hurt roll that follows the
    // hit switches on "Player_Roll" inside the trolley, whose contact then counts as rolling in.
    r.engine.deliverTriggerEntered(r.object("Trolley"), r.get<Collider>("Player_colliders/Player"));
    r.engine.deliverTriggerEntered(r.playerObject(), r.get<Collider>("Trolley"));
    EXPECT_EQ(r.player().powerup, "");
    EXPECT_EQ(r.player().life_total, 2) << "an armed trolley is an obstacle";
    EXPECT_EQ(r.object("Trolley").tag(), "Obstacle");
    EXPECT_FALSE(r.object("ButtonPowerup/Button").activeSelf());
    EXPECT_TRUE(r.logLines(". powerup ").empty());
}

// Any loose object whose name contains "Ball" wins it, as the free ball does.
TEST(TrolleyTest, ALooseObjectNamedWithBallCountsAsTheBall) {
    CourseRig r;
    r.meet("Balls_other", "Trolley");
    EXPECT_NE(r.player().powerup, "");
    EXPECT_EQ(r.object("Trolley").tag(), "Obstacle");
}

// The ball's own contact with the trolley spends one use of a bomb the player holds by then, so
// a bomb from a shot leaves the default count; here the trolley, which comes first in the scene,
// grants the bomb before the ball's contact spends from it.
TEST(TrolleyTest, AShotAwardsAndEveryPassBringsOneFreshModel) {
    CourseRig r;
    ASSERT_EQ(r.object("Trolley").childCount(), 1);
    std::string last;
    for (int pass = 0; pass < 3; ++pass) {
        r.shootAt("Trolley");
        const std::string name = r.player().powerup;
        expectAwarded(r, name);
        if (!last.empty()) {
            EXPECT_EQ(name, nextInCycle(last));
        }
        EXPECT_EQ(r.player().powerup_total, 3) << name;
        last = name;
        r.seconds(1.5f);
        r.meet("Start", "Trolley");
        r.object("Start").setPosition({0.0f, 0.0f, -60.0f});
        r.steps(1);
        ASSERT_EQ(r.object("Trolley").childCount(), 1);
        EXPECT_EQ(r.object("Trolley").child(0).name(), "Trolley_model");
        EXPECT_EQ(r.object("Trolley").tag(), "Obstacle");
    }
}

struct CycleCase {
    const char* name;
    bool by_ball;
};

void PrintTo(const CycleCase& c, std::ostream* os) {
    *os << c.name;
}

class TrolleyCycleTest : public ::testing::TestWithParam<CycleCase> {};

// The trolley's own contacts alone, handed over as the physics step would: the bomb that the
// loose ball wins is worth one use more than the default, the rolled one is not.
TEST_P(TrolleyCycleTest, BombSpeedJumpInTurnWithTheBallsBombWorthOneMore) {
    const CycleCase& c = GetParam();
    CourseRig r;
    if (c.by_ball) r.ballAway();
    SceneObject& trolley = r.object("Trolley");
    Collider& start = r.get<Collider>("Start");
    Collider& toucher = c.by_ball ? r.get<Collider>("Ball") : r.get<Collider>("Rock");
    std::string last;
    for (int pass = 0; pass < 6; ++pass) {
        if (!c.by_ball) r.player().SetPlayerCollider("roll");
        r.engine.deliverTriggerEntered(trolley, start);
        r.engine.deliverTriggerEntered(trolley, toucher);
        const std::string name = r.player().powerup;
        ASSERT_NE(name, "");
        if (!last.empty()) {
            EXPECT_EQ(name, nextInCycle(last));
        }
        EXPECT_EQ(r.player().powerup_total, name == "bomb" && c.by_ball ? 4 : 3) << name;
        EXPECT_EQ(trolley.tag(), c.by_ball ? "Obstacle" : "Untagged");
        last = name;
    }
    EXPECT_EQ(r.logLines(". powerup ").size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Ways, TrolleyCycleTest,
                         ::testing::Values(CycleCase{"ByBall", true}, CycleCase{"ByRolling", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace golazor::test
