// The Endless section picker on a small course of its own: which section comes when, the speed
// it adds, and a run's restart. Most cases call the picker directly with the counter's round and
// the player's power-up set, as a section's pass would; the passes themselves are in
// course_run_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/course/course_fixture.h"

namespace golazor::test {
namespace {

using test::CourseOptions;
using test::CourseRig;

constexpr int kBonus = test::course_scene::kSections - 1;
// Every pick makes the course this much faster, as a share of its base speed.
constexpr float kSpeedUpPerPick = 0.005f;

// Sets up pick number `number` (the picker adds 1 first) and makes it.
int pickNumber(CourseRig& r, int number, const std::string& power, int round) {
    r.player().powerup = power;
    r.km().round = round;
    r.picker().total_in_row = number - 1;
    r.picker().Reload();
    return r.activeSection();
}

TEST(SectionPicker, StartPicksSectionZeroAsTheFirstKilometre) {
    constexpr float kSceneMultiplier = 1.2f;
    CourseRig r(CourseOptions{.multiplier = kSceneMultiplier});
    EXPECT_EQ(r.picker().total_in_row, 1);
    EXPECT_EQ(r.activeSection(), 0);
    EXPECT_EQ(r.logLines("NEXT OBSTACLE "), std::vector<std::string>{"NEXT OBSTACLE 0"});
    EXPECT_EQ(r.player().score, 1.0f);
    EXPECT_EQ(r.text(), "1 km");
    EXPECT_FLOAT_EQ(r.picker().multiplier_aux, kSceneMultiplier + kSpeedUpPerPick);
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

// Whatever the power-up and the round, each random pick is one of the candidates the picker
// offers for them at that moment, and never the section picked just before. Beyond that only the
// rules that set sections apart: 4 and 5 belong to round 0 without a power-up, 7 to "speed",
// 6 comes only as the supermarket, and "bomb" opens the train yard 11 from round 2 on.
TEST(SectionPicker, RandomPicksComeFromTheListAndNeverRepeatTheLastSection) {
    CourseRig r(CourseOptions{.section_speed = 0.0f});
    // An unknown power-up counts as none.
    for (const char* power : {"", "speed", "jump", "bomb", "magnet"})
        for (int round : {0, 1, 2, 3, 4, 9}) {
            SCOPED_TRACE(std::string("power-up '") + power + "', round " + std::to_string(round));
            const std::string held = power;
            const bool none = held != "speed" && held != "jump" && held != "bomb";
            std::set<int> seen;
            int last = r.activeSection();
            for (int i = 0; i < 200; ++i) {
                // Number 5 is neither fixed nor the bonus.
                const int picked = pickNumber(r, 5, power, round);
                const std::span<const int> list = r.picker().CandidateList();
                ASSERT_NE(std::find(list.begin(), list.end(), picked), list.end()) << "pick " << picked;
                ASSERT_NE(picked, last);
                seen.insert(picked);
                last = picked;
            }
            EXPECT_GE(seen.size(), 4u) << "every list holds at least four sections";
            EXPECT_EQ(seen.contains(4) || seen.contains(5), none && round == 0);
            EXPECT_EQ(seen.contains(7), held == "speed");
            EXPECT_FALSE(seen.contains(6));
            if (held == "bomb") {
                EXPECT_EQ(seen.contains(11), round >= 2);
            }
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
    EXPECT_NEAR(picker.multiplier_aux, 1.0f + 11 * kSpeedUpPerPick, 1e-5f);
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
}  // namespace golazor::test
