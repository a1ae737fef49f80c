/*
 * Checks how held keys become a smoothed axis value, how an override replaces it, and how press
 * and release edges differ from the held state. Tests set state through the setters, then let time
 * pass by calling advance for axis movement or endFrame for edges; neither happens by itself.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace golazor::test {
namespace {

// At three units per second one frame moves an axis by 3/60 = 0.05, the step behind the expected
// values below.
constexpr float kFrame = 1.0f / 60.0f;

void frames(Input& input, int n) {
    for (int i = 0; i < n; ++i) input.advance(kFrame);
}

TEST(InputTest, KeyAxesRiseAndFallAtThreeUnitsPerSecondAndSnapThroughZero) {
    Input input;
    input.setKey(Key::Right, true);
    EXPECT_EQ(input.axisRaw("Horizontal"), 1.0f);
    EXPECT_EQ(input.axis("Horizontal"), 0.0f) << "nothing moves before a frame passes";
    frames(input, 10);
    EXPECT_NEAR(input.axis("Horizontal"), 0.5f, 1e-5f);
    frames(input, 20);
    EXPECT_EQ(input.axis("Horizontal"), 1.0f) << "capped at full travel";

    input.setKey(Key::Right, false);
    // Release is gradual too: five frames take 5 * 0.05 = 0.25 off the full 1.0.
    frames(input, 5);
    EXPECT_NEAR(input.axis("Horizontal"), 0.75f, 1e-5f);

    // Reversing jumps to 0 first, then rises the other way.
    input.setKey(Key::A, true);
    frames(input, 1);
    EXPECT_NEAR(input.axis("Horizontal"), -0.05f, 1e-5f);
    EXPECT_EQ(input.axisRaw("Horizontal"), -1.0f);

    // Opposite keys cancel; the vertical axis is independent.
    input.setKey(Key::D, true);
    input.setKey(Key::W, true);
    frames(input, 60);
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_EQ(input.axis("Vertical"), 1.0f);
    EXPECT_EQ(input.axis("Other"), 0.0f);
}

TEST(InputTest, AStickOrScriptValueWinsUnsmoothedAndHandsBackToTheKeys) {
    Input input;
    input.setKey(Key::Left, true);
    input.setAxisOverride("Horizontal", 0.4f);
    EXPECT_EQ(input.axis("Horizontal"), 0.4f);
    EXPECT_EQ(input.axisRaw("Horizontal"), 0.4f);
    // Overrides are clamped to the range -1 to 1.
    input.setAxisOverride("Vertical", -3.0f);
    EXPECT_EQ(input.axis("Vertical"), -1.0f);

    // Left keeps moving the hidden key value: 15 * 0.05 = 0.75, negative for left.
    frames(input, 15);
    input.setAxisOverride("Horizontal", std::nullopt);
    EXPECT_NEAR(input.axis("Horizontal"), -0.75f, 1e-5f) << "the keys were smoothed meanwhile";
    EXPECT_EQ(input.axisRaw("Horizontal"), -1.0f);

    // Vertical still has its override here, so reading 0 shows that overrides are dropped along
    // with keys, without a frame passing.
    input.releaseAll();
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
}

TEST(InputTest, PressedLastsOneFrameWhileDownLastsUntilRelease) {
    Input input;
    input.setKey(Key::Space, true);
    input.setPadButton(PadButton::LeftTrigger, true);
    EXPECT_TRUE(input.keyPressed(Key::Space));
    EXPECT_TRUE(input.padPressed(PadButton::LeftTrigger));
    input.endFrame();
    EXPECT_FALSE(input.keyPressed(Key::Space));
    EXPECT_TRUE(input.keyDown(Key::Space));
    input.setKey(Key::Space, false);
    EXPECT_TRUE(input.keyReleased(Key::Space));
    EXPECT_FALSE(input.keyDown(Key::Space));
}

}  // namespace
}  // namespace golazor::test
