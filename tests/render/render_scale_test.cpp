// How the desktop game picks the size it draws the scene at from the time its frames take.

#include "platform/render/render_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace golazor {
namespace {

// Feeds `frames` frames of `ms` each and returns every scale the scaler changed to.
std::vector<float> feed(RenderScaler& scaler, int frames, double ms) {
    std::vector<float> changes;
    for (int i = 0; i < frames; ++i)
        if (const auto scale = scaler.frameTook(ms)) changes.push_back(*scale);
    return changes;
}

TEST(RenderScaler, SlowFramesStepTheScaleDownOneTenthPerWindowToTheLowest) {
    RenderScaler scaler;
    EXPECT_TRUE(feed(scaler, 29, 25.0).empty()) << "nothing is decided before a whole window";
    const std::vector<float> changes = feed(scaler, 30 * 7, 25.0);
    ASSERT_EQ(changes.size(), 5u);
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], expected[i], 1e-5f) << i;
    EXPECT_NEAR(scaler.scale(), 0.5f, 1e-5f);
    EXPECT_DOUBLE_EQ(scaler.lastMedianMs(), 25.0);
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
    feed(scaler, 30 * 5, 30.0);
    ASSERT_NEAR(scaler.scale(), 0.5f, 1e-5f);
    // 13 ms at a half would be 18.7 ms at six tenths: over the budget, so it stays.
    EXPECT_TRUE(feed(scaler, 30 * 3, 13.0).empty());
    // 8 ms leaves room all the way up.
    const std::vector<float> up = feed(scaler, 30 * 8, 8.0);
    ASSERT_FALSE(up.empty());
    EXPECT_FLOAT_EQ(up.back(), 1.0f);
    for (float s : up) EXPECT_LE(s, 1.0f);
    EXPECT_TRUE(feed(scaler, 30 * 2, 4.0).empty()) << "already at the window's size";
}

TEST(RenderScaler, FramesJustWithinTheBudgetKeepTheScale) {
    RenderScaler scaler;
    EXPECT_TRUE(feed(scaler, 30 * 4, 17.0).empty());
    EXPECT_FLOAT_EQ(scaler.scale(), 1.0f);
}

}  // namespace
}  // namespace golazor
