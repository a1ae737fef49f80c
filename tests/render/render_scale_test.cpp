// How the desktop game picks the size it draws the scene at from the time its frames take.

#include "platform/render/render_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace golazor::test {
namespace {

// A machine whose frames take `fixed` milliseconds plus `pixels` milliseconds at the window's
// full size, the latter shrinking with the picture's area.
struct Machine {
    double fixed = 0.0;
    double pixels = 0.0;
    double frameMs(float scale) const { return fixed + pixels * scale * scale; }
};

struct Played {
    std::vector<float> changes;
    float lowest = 1.0f;
};

// Plays `seconds` of frames on the machine; with `noise`, each frame is that share slower or
// quicker at random (seeded) and one in fifty is a hitch three times as long.
Played play(RenderScaler& scaler, const Machine& machine, double seconds, double noise = 0.0,
            unsigned seed = 1) {
    std::mt19937 random(seed);
    std::normal_distribution<double> spread(0.0, noise);
    std::uniform_int_distribution<int> hitch(0, 49);
    Played run;
    for (double played = 0.0; played < seconds * 1000.0;) {
        double ms = machine.frameMs(scaler.scale());
        if (noise > 0.0) ms *= std::max(0.3, 1.0 + spread(random)) * (hitch(random) == 0 ? 3.0 : 1.0);
        played += ms;
        if (const auto scale = scaler.frameTook(ms)) run.changes.push_back(*scale);
        run.lowest = std::min(run.lowest, scaler.scale());
    }
    return run;
}

void expectScales(const std::vector<float>& got, const std::vector<float>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
}

TEST(RenderScaler, SlowPixelsStepTheScaleDownOneTenthAtATimeUntilFramesFit) {
    RenderScaler scaler;
    const Machine software{4.0, 26.0};  // 30 ms a frame at the window's size
    EXPECT_TRUE(play(scaler, software, 3.0).changes.empty()) << "nothing is decided in the first seconds";
    // 25.1 ms at 0.9, 20.6 at 0.8, 16.7 at 0.7: within the budget, so it stays there.
    expectScales(play(scaler, software, 120.0).changes, {0.9f, 0.8f, 0.7f});
    EXPECT_NEAR(scaler.lastMedianMs(), software.frameMs(0.7f), 1e-9);
}

// Below seven tenths the picture is blurred; a frame that is still slow there stays slow.
TEST(RenderScaler, NeverBelowSevenTenths) {
    RenderScaler scaler;
    const Played run = play(scaler, Machine{0.0, 200.0}, 600.0);
    expectScales(run.changes, {0.9f, 0.8f, 0.7f});
    EXPECT_NEAR(run.lowest, 0.7f, 1e-5f);
}

// Frames slow for other reasons than pixels: the step that did not help is taken back, and the
// picture is not made smaller again for a long while.
TEST(RenderScaler, AStepThatDoesNotHelpIsTakenBack) {
    RenderScaler scaler;
    const Machine busy_cpu{22.0, 2.0};
    expectScales(play(scaler, busy_cpu, 60.0).changes, {0.9f, 1.0f});
    EXPECT_TRUE(play(scaler, busy_cpu, 20 * 60.0).changes.empty());
}

// An evening of play: frames jitter by a fifth and hitch now and then, on a machine just too
// slow for the window's size and on one slow for other reasons than pixels. The scale settles
// and stays, with a handful of changes in an hour and never a blurred picture.
TEST(RenderScaler, AnHourOfNoisyFramesMakesFewChanges) {
    struct Case {
        const char* name;
        Machine machine;
        float settles_at;
        size_t most_changes;
    };
    const Case cases[] = {
        {"slightly slow pixels", {4.0, 14.5}, 0.9f, 2},  // 18.5 ms at the window's size
        {"very slow pixels", {4.0, 40.0}, 0.7f, 4},
        {"a busy processor", {19.0, 2.0}, 1.0f, 4},
        {"just within the budget", {4.0, 12.0}, 1.0f, 2},
    };
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2u, 3u}) {
            RenderScaler scaler;
            const Played run = play(scaler, c.machine, 3600.0, 0.2, seed);
            EXPECT_LE(run.changes.size(), c.most_changes) << c.name << ", seed " << seed;
            EXPECT_GE(run.lowest, 0.7f - 1e-5f) << c.name << ", seed " << seed;
            EXPECT_NEAR(scaler.scale(), c.settles_at, 1e-5f) << c.name << ", seed " << seed;
        }
}

TEST(RenderScaler, AFewSlowFramesAmongQuickOnesChangeNothing) {
    RenderScaler scaler;
    for (int window = 0; window < 100; ++window) {
        for (int i = 0; i < 27; ++i) EXPECT_FALSE(scaler.frameTook(12.0).has_value());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(scaler.frameTook(400.0).has_value());
    }
    EXPECT_FLOAT_EQ(scaler.scale(), 1.0f);
}

// Back up only while the larger picture would still fit with every part of the frame grown
// with its pixels; never above the window's own size.
TEST(RenderScaler, RoomToSpareStepsBackUpWithoutSwingingToAndFro) {
    RenderScaler scaler;
    play(scaler, Machine{0.0, 60.0}, 120.0);
    ASSERT_NEAR(scaler.scale(), 0.7f, 1e-5f);
    // 12.5 ms at seven tenths would be 16.3 ms at eight: too little room, so it stays.
    for (int i = 0; i < 30 * 200; ++i) EXPECT_FALSE(scaler.frameTook(12.5).has_value());
    // A lighter scene leaves room all the way up, one step every so often.
    expectScales(play(scaler, Machine{2.0, 10.0}, 120.0).changes, {0.8f, 0.9f, 1.0f});
    EXPECT_TRUE(play(scaler, Machine{2.0, 10.0}, 60.0).changes.empty()) << "already at the window's size";
}

TEST(RenderScaler, FramesJustWithinTheBudgetKeepTheScale) {
    RenderScaler scaler;
    for (int i = 0; i < 30 * 400; ++i) EXPECT_FALSE(scaler.frameTook(17.0).has_value());
    EXPECT_FLOAT_EQ(scaler.scale(), 1.0f);
}

}  // namespace
}  // namespace golazor::test
