/*
 * Checks the generator by its draws alone: equal seeds repeat a mixed sequence, a fixed seed
 * reproduces recorded numbers, and ranges keep to their ends. Integer ranges leave out the high
 * end, while float ranges include both. Tests seed their own generators with constants, so results
 * repeat from run to run.
 */
#include "platform/loop/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace golazor::test {
namespace {

std::vector<float> mixedDraws(Random& random) {
    std::vector<float> draws;
    for (int i = 0; i < 20; ++i) {
        // Whole numbers from -50 to 49 are exact as floats, so all three kinds of draw share one
        // vector and still compare exactly.
        draws.push_back(static_cast<float>(random.range(-50, 50)));
        draws.push_back(random.range(-3.0f, 8.0f));
        draws.push_back(random.value());
    }
    return draws;
}

TEST(RandomTest, SameSeedGivesSameDrawsAndReseedingStartsOver) {
    Random first(1234);
    Random second(1234);
    std::vector<float> draws = mixedDraws(first);
    EXPECT_EQ(draws, mixedDraws(second));

    // By now `first` has made 60 draws, so a match shows that seeding discards everything they
    // left behind.
    first.seed(1234);
    EXPECT_EQ(draws, mixedDraws(first));

    Random other(1235);
    EXPECT_NE(draws, mixedDraws(other));
}

// The scripted-match hash depends on these exact draws; a change of the mapping shows here first.
TEST(RandomTest, DrawsForAFixedSeedStayTheSameOnEveryMachine) {
    Random random(42);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(random.range(0, 100));
    EXPECT_EQ(draws, (std::vector<int>{37, 79, 95, 18, 73, 77, 59, 59}));
    // Comes after the eight integer draws on the same generator; a draw added or removed above
    // changes this value.
    EXPECT_FLOAT_EQ(random.range(0.0f, 10.0f), 1.5601864f);
}

TEST(RandomTest, IntRangeIncludesTheLowEndAndExcludesTheHighEnd) {
    struct Case {
        int a;
        int b;
    };
    const Case cases[] = {{3, 7}, {-3, 2}, {0, 1}};
    for (const Case& c : cases) {
        Random random(7);
        std::set<int> seen;
        // The widest case, -3 to 2, has five possible values, so 2000 draws practically cannot
        // miss one.
        for (int i = 0; i < 2000; ++i) seen.insert(random.range(c.a, c.b));
        EXPECT_EQ(*seen.begin(), c.a) << c.a << ".." << c.b;
        EXPECT_EQ(*seen.rbegin(), c.b - 1) << c.a << ".." << c.b;
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a);
    }
}

TEST(RandomTest, IntRangeGivesTheLowEndWhenEmptyAndCopesWithTheWholeIntRange) {
    Random random(9);
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 2^32 - 1, which a signed int subtraction cannot hold.
        int draw = random.range(INT_MIN, INT_MAX);
        EXPECT_LT(draw, INT_MAX);
    }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    // Two neighbouring floats: an inclusive range must give each of them about half the time.
    const float low = 1.0f;
    const float high = std::nextafter(1.0f, 2.0f);
    Random random(3);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) seen.insert(random.range(low, high));
    EXPECT_EQ(seen, (std::set<float>{low, high}));
}

TEST(RandomTest, FloatRangeStaysBetweenTheEndsInEitherOrder) {
    struct Case {
        float a;
        float b;
    };
    // The third case is 6.8e38 wide, beyond the largest float (about 3.4e38), so computing high
    // minus low as a float would give infinity.
    const Case cases[] = {{-3.0f, 8.0f}, {5.0f, 1.0f}, {-3.4e38f, 3.4e38f}, {0.0f, 1.0f}};
    Random random(11);
    for (const Case& c : cases) {
        float low = std::min(c.a, c.b);
        float high = std::max(c.a, c.b);
        for (int i = 0; i < 1000; ++i) {
            float draw = random.range(c.a, c.b);
            ASSERT_GE(draw, low);
            ASSERT_LE(draw, high);
        }
    }
    EXPECT_EQ(random.range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        float draw = random.value();
        ASSERT_GE(draw, 0.0f);
        ASSERT_LE(draw, 1.0f);
    }
}

}  // namespace
}  // namespace golazor::test
