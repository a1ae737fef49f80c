// The Endless section picker on a small course of its own: which section comes when, the speed
// it adds, and a run's restart. Most cases call the picker directly with the counter's round and
// the player's power-up set, as a section's pass would; the passes themselves are in
// course_run_test.cpp.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/course/course_fixture.h"

namespace golazor {
namespace {

using test::CourseOptions;
using test::CourseRig;

constexpr int kBonus = test::course_scene::kSections - 1;

// Sets up pick number `number` (the picker adds 1 first) and makes it.
int pickNumber(CourseRig& r, int number, const std::string& power, int round) {
    r.player().powerup = power;
    r.km().round = round;
    r.picker().total_in_row = number - 1;
    r.picker().Reload();
    return r.activeSection();
}

TEST(SectionPicker, StartPicksSectionZeroAsTheFirstKilometre) {
    CourseRig r(CourseOptions{.multiplier = 1.2f});
    EXPECT_EQ(r.picker().total_in_row, 1);
    EXPECT_EQ(r.activeSection(), 0);
    EXPECT_EQ(r.logLines("NEXT OBSTACLE "), std::vector<std::string>{"NEXT OBSTACLE 0"});
    EXPECT_EQ(r.player().score, 1.0f);
    EXPECT_EQ(r.text(), "1 km");
    EXPECT_FLOAT_EQ(r.picker().multiplier_aux, 1.205f);
    EXPECT_EQ(r.picker().multiplier, r.picker().multiplier_aux);
    // The first pick sees the counter's round 3, before its first frame: the star turns white.
    EXPECT_EQ(r.star(), glm::vec4(1.0f));
}

struct FixedCase {
    int number;
    int section;
};

TEST(SectionPicker, FixedSectionsWhateverTheRoundOrPowerUp) {
    // 20 is the train although it is a multiple of 4; 32 is the bonus again.
    const FixedCase cases[] = {{1, 0},   {4, kBonus},  {8, kBonus},  {10, 6},  {12, kBonus}, {16, kBonus},
                               {20, 10}, {24, kBonus}, {28, kBonus}, {30, 12}, {32, kBonus}};
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    for (const char* power : {"", "speed", "jump", "bomb"})
        for (int round : {0, 1, 2, 3, 7})
            for (const FixedCase& c : cases) {
                r.log.clear();
                EXPECT_EQ(pickNumber(r, c.number, power, round), c.section)
                    << "pick " << c.number << ", power-up '" << power << "', round " << round;
                EXPECT_TRUE(r.log.contains("NEXT OBSTACLE " + std::to_string(c.section)));
                EXPECT_EQ(r.player().score, static_cast<float>(c.number));
            }
}

struct ListCase {
    const char* power;
    int round;
    std::set<int> sections;
};

TEST(SectionPicker, RandomPicksComeFromTheListAndNeverRepeatTheLastSection) {
    // "bomb" takes the train yard 11 from round 2 on; an unknown power-up counts as none.
    const ListCase cases[] = {
        {"", 0, {0, 1, 2, 3, 4, 5}},
        {"", 1, {2, 3, 8, 9}},
        {"", 2, {0, 1, 2, 3, 8, 9, 10, 11}},
        {"", 3, {0, 1, 2, 3, 8, 9, 10, 11, 12}},
        {"", 9, {0, 1, 2, 3, 8, 9, 10, 11, 12}},
        {"speed", 0, {0, 1, 2, 3, 7, 11}},
        {"jump", 4, {0, 1, 2, 3, 8, 9}},
        {"bomb", 1, {0, 1, 2, 3, 8, 9}},
        {"bomb", 2, {0, 1, 2, 3, 8, 9, 11}},
        {"bomb", 5, {0, 1, 2, 3, 8, 9, 11}},
        {"magnet", 1, {2, 3, 8, 9}},
    };
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    for (const ListCase& c : cases) {
        std::set<int> seen;
        int last = r.activeSection();
        for (int i = 0; i < 300; ++i) {
            // Number 5 is neither fixed nor the bonus.
            const int picked = pickNumber(r, 5, c.power, c.round);
            ASSERT_NE(picked, last) << "'" << c.power << "' round " << c.round;
            seen.insert(picked);
            last = picked;
        }
        EXPECT_EQ(seen, c.sections) << "'" << c.power << "' round " << c.round;
    }
}

TEST(SectionPicker, AFixedSectionMayFollowTheSameSection) {
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    // A random train as the 19th section, then the fixed train as the 20th.
    int tries = 0;
    while (pickNumber(r, 19, "", 2) != 10) ASSERT_LT(++tries, 200);
    EXPECT_EQ(pickNumber(r, 20, "", 2), 10);
    // The bonus after the bonus, and section 0 after section 0.
    EXPECT_EQ(pickNumber(r, 4, "", 0), kBonus);
    EXPECT_EQ(pickNumber(r, 8, "", 0), kBonus);
    while (pickNumber(r, 5, "", 0) != 0) ASSERT_LT(++tries, 400);
    EXPECT_EQ(pickNumber(r, 1, "", 0), 0);
}

TEST(SectionPicker, SpeedListWeighsTheFlameCorridorThreeTimes) {
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    r.player().powerup = "speed";
    const std::span<const int> list = r.picker().CandidateList();
    constexpr int kDraws = 20000;
    std::vector<int> count(test::course_scene::kSections, 0);
    for (int i = 0; i < kDraws; ++i) count[static_cast<size_t>(r.picker().RandomListValue(list))] += 1;
    // Shares of the draws; one in ten is 0.1, within five standard deviations.
    const double expected[] = {0.2, 0.1, 0.1, 0.1, 0, 0, 0, 0.3, 0, 0, 0, 0.2, 0, 0};
    for (size_t i = 0; i < count.size(); ++i)
        EXPECT_NEAR(count[i] / static_cast<double>(kDraws), expected[i], 0.016) << "section " << i;
}

TEST(SectionPicker, EverySectionSpeedsTheCourseUpAndEndsADash) {
    CourseRig r(CourseOptions{.section_speed = 0.0f, .multiplier = 1.0f});
    ObstacleController& picker = r.picker();
    picker.multiplier = 2.5f;
    for (int i = 0; i < 10; ++i) picker.Reload();
    EXPECT_NEAR(picker.multiplier_aux, 1.0f + 11 * 0.005f, 1e-5f);
    EXPECT_EQ(picker.multiplier, picker.multiplier_aux);
}

TEST(SectionPicker, StarTurnsWhiteOnlyForAPickInRoundThree) {
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    for (int round : {0, 2, 4, 3}) {
        r.object("Star").get<Image>().color = glm::vec4(0.0f);
        pickNumber(r, 5, "", round);
        EXPECT_EQ(r.star(), glm::vec4(round == 3 ? 1.0f : 0.0f)) << "round " << round;
    }
}

}  // namespace
}  // namespace golazor
