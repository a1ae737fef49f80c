// How the desktop game picks the size it draws the scene at from the time its frames take.

#include "platform/render/render_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace golazor {
namespace {

// A machine whose frames take `fixed` milliseconds plus `pixels` milliseconds at the window's
// full size, the latter shrinking with the picture's area.
struct Machine {
    double fixed = 0.0;
    double pixels = 0.0;
    double frameMs(float scale) const { return fixed + pixels * scale * scale; }
};

// Runs `frames` frames on the machine and returns every scale the scaler changed to.
std::vector<float> run(RenderScaler& scaler, const Machine& machine, int frames) {
    std::vector<float> changes;
    for (int i = 0; i < frames; ++i)
        if (const auto scale = scaler.frameTook(machine.frameMs(scaler.scale()))) changes.push_back(*scale);
    return changes;
}

void expectScales(const std::vector<float>& got, const std::vector<float>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
}

TEST(RenderScaler, SlowPixelsStepTheScaleDownOneTenthPerWindowUntilFramesFit) {
    RenderScaler scaler;
    const Machine software{4.0, 26.0};  // 30 ms a frame at the window's size
    EXPECT_TRUE(run(scaler, software, 29).empty()) << "nothing is decided before a whole window";
    // 25.1 ms at 0.9, 20.6 at 0.8, 16.7 at 0.7: within the budget, so it stays there.
    expectScales(run(scaler, software, 30 * 10), {0.9f, 0.8f, 0.7f});
    EXPECT_NEAR(scaler.lastMedianMs(), software.frameMs(0.7f), 1e-9);
}

TEST(RenderScaler, NeverBelowTheLowestScale) {
    RenderScaler scaler;
    expectScales(run(scaler, Machine{0.0, 200.0}, 30 * 12), {0.9f, 0.8f, 0.7f, 0.6f, 0.5f});
}

// Frames slow for other reasons than pixels: the step that did not help is taken back, and the
// picture is not made smaller again for a long while.
TEST(RenderScaler, AStepThatDoesNotHelpIsTakenBack) {
    RenderScaler scaler;
    const Machine busy_cpu{22.0, 2.0};
    expectScales(run(scaler, busy_cpu, 30 * 2), {0.9f, 1.0f});
    EXPECT_TRUE(run(scaler, busy_cpu, 30 * 50).empty());
}

TEST(RenderScaler, AFewSlowFramesAmongQuickOnesChangeNothing) {
    RenderScaler scaler;
    for (int window = 0; window < 3; ++window) {
        for (int i = 0; i < 27; ++i) EXPECT_FALSE(scaler.frameTook(12.0).has_value());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(scaler.frameTook(400.0).has_value());
    }
    EXPECT_FLOAT_EQ(scaler.scale(), 1.0f);
}

// Back up only while the larger picture would still fit with every part of the frame grown
// with its pixels; never above the window's own size.
TEST(RenderScaler, RoomToSpareStepsBackUpWithoutSwingingToAndFro) {
    RenderScaler scaler;
    run(scaler, Machine{0.0, 120.0}, 30 * 6);
    ASSERT_NEAR(scaler.scale(), 0.5f, 1e-5f);
    // 13 ms at a half would be 18.7 ms at six tenths: over the budget, so it stays.
    for (int i = 0; i < 30 * 3; ++i) EXPECT_FALSE(scaler.frameTook(13.0).has_value());
    // A lighter scene leaves room all the way up.
    const std::vector<float> up = run(scaler, Machine{2.0, 10.0}, 30 * 8);
    expectScales(up, {0.6f, 0.7f, 0.8f, 0.9f, 1.0f});
    EXPECT_TRUE(run(scaler, Machine{2.0, 10.0}, 30 * 2).empty()) << "already at the window's size";
}

TEST(RenderScaler, FramesJustWithinTheBudgetKeepTheScale) {
    RenderScaler scaler;
    for (int i = 0; i < 30 * 4; ++i) EXPECT_FALSE(scaler.frameTook(17.0).has_value());
    EXPECT_FLOAT_EQ(scaler.scale(), 1.0f);
}

}  // namespace
}  // namespace golazor
