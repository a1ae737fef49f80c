// The distance counter and its eased bar: kilometres, rounds, trophies and the star's colours,
// on the course scene held still so that only the test changes the score.

#include <gtest/gtest.h>

#include <string>

#include "tests/course/course_fixture.h"

namespace golazor {
namespace {

using test::CourseOptions;
using test::CourseRig;

const CourseOptions kStill{.section_speed = 0.0f};

struct KmCase {
    float score;
    float round_length;
    const char* text;
    float bar_target;
    int round;
    int trophy;
};

TEST(DistanceCounter, KilometresRoundsAndTrophiesFromTheScore) {
    const KmCase cases[] = {
        {0.0f, 10.0f, "0 km", 0.0f, 0, 3},   {9.7f, 10.0f, "9 km", 9.0f, 0, 3},
        {10.0f, 10.0f, "10 km", 0.0f, 1, 2}, {25.0f, 10.0f, "25 km", 5.0f, 2, 1},
        {30.0f, 10.0f, "30 km", 0.0f, 3, 0}, {47.0f, 10.0f, "47 km", 7.0f, 4, 0},
        {25.0f, 7.5f, "25 km", 2.5f, 3, 0},  {1234.0f, 10.0f, "1234 km", 4.0f, 123, 0},
    };
    for (const KmCase& c : cases) {
        CourseOptions o = kStill;
        o.round_length = c.round_length;
        CourseRig r(o);
        r.player().score = c.score;
        r.steps(1);
        EXPECT_EQ(r.text(), c.text);
        EXPECT_FLOAT_EQ(r.barController().value, c.bar_target) << c.text;
        EXPECT_EQ(r.km().round, c.round) << c.text;
        EXPECT_EQ(r.activeTrophy(), c.trophy) << c.text;
    }
}

TEST(DistanceCounter, TheStarTakesTheNextColourOncePerNewRoundFromRoundFour) {
    CourseRig r(kStill);
    const glm::vec4 white(1, 1, 1, 1), red(1, 0, 0, 1), cyan(0, 1, 1, 1), magenta(1, 0, 1, 1),
        green(0, 1, 0, 1);
    struct Step {
        float score;
        glm::vec4 star;
    };
    // The start turned it white (round 3 at the first pick); rounds 1 to 3 change nothing.
    const Step run[] = {{15, white},   {35, white}, {40, red},   {45, red}, {50, cyan},
                        {60, magenta}, {70, green}, {80, white}, {95, red}};
    for (const Step& s : run) {
        r.player().score = s.score;
        r.steps(1);
        EXPECT_EQ(r.star(), s.star) << "score " << s.score;
    }
    // A restart starts over in round 0; the star waits until the run passes round 9, and then
    // goes on from the first colour, where round 0 left the list.
    r.player().score = 0.0f;
    r.steps(1);
    const glm::vec4 unchanged(0, 0, 0, 1);
    r.object("Star").get<Image>().color = unchanged;
    for (float score : {40.0f, 90.0f}) {
        r.player().score = score;
        r.steps(1);
        EXPECT_EQ(r.star(), unchanged) << "score " << score;
    }
    r.player().score = 100.0f;
    r.steps(1);
    EXPECT_EQ(r.star(), red);
}

TEST(DistanceCounter, ARoundOfNoLengthIsLoggedAndHoldsNoRounds) {
    CourseOptions o = kStill;
    o.round_length = 0.0f;
    CourseRig r(o);
    r.player().score = 12.0f;
    r.steps(1);
    EXPECT_EQ(r.text(), "12 km");
    EXPECT_EQ(r.km().round, 0);
    EXPECT_EQ(r.barController().value, 0.0f);
    EXPECT_TRUE(r.log.contains("'SliderDistance' has no length"));
}

TEST(DistanceBar, ClosesAShareOfTheGapEachStepAndDropsToZeroAtOnce) {
    CourseRig r(kStill);
    SliderClassicController& bar = r.barController();
    // The counter keeps writing the target from the score: 5 km.
    r.player().score = 5.0f;
    r.steps(1);
    const float start = r.bar();
    // Speed 5 at 0.02 s steps closes a tenth of the gap per step.
    r.steps(3);
    float expected = start;
    for (int i = 0; i < 3; ++i) expected += (5.0f - expected) * 0.1f;
    EXPECT_NEAR(r.bar(), expected, 1e-4f);
    EXPECT_GT(r.bar(), 1.0f);

    // The new target is written after the frame's physics step, which the next frame carries out.
    r.player().score = 10.0f;
    r.steps(1);
    EXPECT_EQ(bar.value, 0.0f);
    r.steps(1);
    EXPECT_EQ(r.bar(), 0.0f);

    // A rate beyond one step's worth lands on the target.
    bar.speed = 1000.0f;
    r.player().score = 17.0f;
    r.steps(2);
    EXPECT_FLOAT_EQ(r.bar(), 7.0f);
}

}  // namespace
}  // namespace golazor
