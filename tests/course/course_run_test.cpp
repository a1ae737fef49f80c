// The course run with real physics: sections sliding to the pass marker "Start", the wait after a
// pass, the next pick, and a run's restart and stored distance.

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/collider.h"
#include "shell/menu_controller.h"
#include "tests/course/course_fixture.h"

namespace golazor::test {
namespace {

using test::CourseOptions;
using test::CourseRig;
using test::course_scene::kContactZ;
using test::course_scene::kSectionZ;
using test::course_scene::kSideX;

const glm::vec3 kSectionStart{kSideX, 0.0f, kSectionZ};

TEST(CourseRun, TheSectionSlidesAlongMinusZAtItsSpeedTimesTheMultiplier) {
    CourseRig r(CourseOptions{.section_speed = 10.0f, .multiplier = 1.2f});
    SceneObject& section = r.section(0);
    const glm::vec3 before = section.position();
    r.steps(5);
    // The first pick made the factor 1.205.
    EXPECT_FLOAT_EQ(section.get<OneObstacleController>().speed, 12.05f);
    EXPECT_NEAR(section.position().z, before.z - 5 * 0.02f * 12.05f, 1e-4f);
    EXPECT_EQ(section.position().x, before.x);
    EXPECT_EQ(section.position().y, before.y);
    // The speed dash doubles it and more at once.
    r.picker().multiplier = 2.5f;
    r.steps(1);
    EXPECT_FLOAT_EQ(section.get<OneObstacleController>().speed, 25.0f);
}

TEST(CourseRun, APassWaitsAFifthOfASecondThenPutsTheSectionBackBeforeTheNextPick) {
    CourseRig r;
    SceneObject& first = r.section(0);
    int frames_to_contact = 0;
    while (first.position().z > kContactZ) {
        r.steps(1);
        ASSERT_LT(++frames_to_contact, 100);
    }
    // The contact is found in the next frame's physics step; 0.2 s of frames after that the
    // sequence resumes. Until then the section runs on past the marker.
    r.steps(10);
    EXPECT_EQ(r.picks(), 1);
    EXPECT_TRUE(first.activeSelf());
    EXPECT_LT(first.position().z, kContactZ - 1.5f);
    ASSERT_TRUE(r.untilNextPick(2));

    const int next = r.activeSection();
    ASSERT_NE(next, -1);
    EXPECT_NE(next, 0) << "pick number 2 is random and avoids the last section";
    EXPECT_FALSE(first.activeSelf());
    EXPECT_EQ(first.position(), kSectionStart);
    EXPECT_EQ(r.section(next).position(), kSectionStart);
    EXPECT_EQ(r.player().score, 2.0f);
}

TEST(CourseRun, TheSameSectionAgainStartsOverFromItsStart) {
    CourseRig r;
    // The 4th and the 8th section are both the bonus.
    r.picker().total_in_row = 3;
    ASSERT_TRUE(r.untilNextPick());
    const int bonus = test::course_scene::kSections - 1;
    ASSERT_EQ(r.activeSection(), bonus);
    r.picker().total_in_row = 7;
    SceneObject& section = r.section(bonus);
    ASSERT_TRUE(r.untilNextPick());
    EXPECT_EQ(r.activeSection(), bonus);
    EXPECT_EQ(section.position(), kSectionStart);
    // Switched on again out of "Start", it makes a whole pass before the next pick (0.35 s) and
    // its contact with the marker comes anew.
    r.steps(15);
    EXPECT_EQ(r.picker().total_in_row, 8);
    ASSERT_TRUE(r.untilNextPick());
    EXPECT_EQ(r.picker().total_in_row, 9);
}

TEST(CourseRun, OnlyTheMarkerStartEndsAPass) {
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    r.object("Rock").setPosition(kSectionStart);
    r.object("Rock").setName("Start_line");
    r.steps(20);
    EXPECT_EQ(r.picks(), 1);
}

TEST(CourseRun, TheMenusRestartCountsFromZeroAtTheNextPass) {
    CourseRig r;
    ASSERT_TRUE(r.untilNextPick());
    ASSERT_TRUE(r.untilNextPick());
    const int running = r.activeSection();
    // The restart button stands on the game-over panel, with the one-more-life offer.
    r.object("Gameover").child(0).setActive(true);
    r.menu().RestartGame();
    ObstacleController& picker = r.picker();
    EXPECT_EQ(picker.total_in_row, -1);
    EXPECT_EQ(picker.multiplier, 1.0f);
    EXPECT_EQ(picker.multiplier_aux, 1.0f);
    EXPECT_EQ(r.player().score, 0.0f);
    r.steps(1);
    EXPECT_EQ(r.text(), "0 km");
    EXPECT_EQ(r.activeSection(), running) << "the section under way runs on";

    // Pick number 0 is random from the first round's list; number 1 is section 0 again.
    ASSERT_TRUE(r.untilNextPick());
    EXPECT_EQ(picker.total_in_row, 0);
    EXPECT_EQ(r.player().score, 0.0f);
    EXPECT_FLOAT_EQ(picker.multiplier, 1.005f);
    EXPECT_LE(r.activeSection(), 5);
    EXPECT_NE(r.activeSection(), running);
    ASSERT_TRUE(r.untilNextPick());
    EXPECT_EQ(r.activeSection(), 0);
    EXPECT_EQ(r.player().score, 1.0f);
}

TEST(CourseRun, GameOverStoresTheSectionsStartedAsTheDistance) {
    CourseRig r;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(r.untilNextPick());
    ASSERT_EQ(r.player().score, 5.0f);
    r.player().life_total = 1;
    r.engine.deliverTriggerEntered(r.object("Player"), r.object("Rock").get<Collider>());
    EXPECT_EQ(r.prefs.getInt("Distance"), 5);
    EXPECT_EQ(r.prefs.getInt("Score"), 5);
}

}  // namespace
}  // namespace golazor::test
