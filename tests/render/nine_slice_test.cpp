// How a rounded sprite is cut to be drawn over a rectangle of any shape with its corners kept.

#include "platform/render/nine_slice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace golazor::test {
namespace {

TEST(SpritePieces, CornersAreSquaresOfTheShorterSideAndTheRestStretches) {
    const float share = spriteCornerShare("button");
    ASSERT_GT(share, 0.0f);
    // A square, a wide and a tall rectangle, each as x, y, width, height, so that either side gets
    // to be the shorter one.
    for (const glm::vec4 rect :
         {glm::vec4(10, 20, 200, 200), glm::vec4(10, 20, 600, 200), glm::vec4(10, 20, 60, 300)}) {
        const SpritePieces pieces = spritePieces(rect, share);
        ASSERT_EQ(pieces.count, 9);
        // The shorter side sets the corner for both axes: 600 x 200 gives share * 200, 60 x 300
        // gives share * 60.
        const float corner = share * std::min(rect.z, rect.w);
        // Top left and bottom right: the sprite's own corners, undistorted.
        const SpritePiece& first = *pieces.begin();
        EXPECT_EQ(first.rect, glm::vec4(rect.x, rect.y, corner, corner));
        EXPECT_EQ(first.uv, glm::vec4(0.0f, 0.0f, share, share));
        const SpritePiece& last = *(pieces.end() - 1);
        EXPECT_FLOAT_EQ(last.rect.x + last.rect.z, rect.x + rect.z);
        EXPECT_FLOAT_EQ(last.rect.y + last.rect.w, rect.y + rect.w);
        EXPECT_FLOAT_EQ(last.rect.z, corner);
        // Unlike rect, uv holds two opposite corners rather than a corner and a size.
        EXPECT_EQ(last.uv, glm::vec4(1.0f - share, 1.0f - share, 1.0f, 1.0f));
        float area = 0.0f;
        for (const SpritePiece& p : pieces) area += p.rect.z * p.rect.w;
        // A gap would lower the sum and an overlap raise it. At 600 x 200 the sum is 120000, where
        // neighbouring floats lie about 0.008 apart, so the tolerance allows barely one rounding
        // step.
        EXPECT_NEAR(area, rect.z * rect.w, 1e-2f) << "the pieces cover the rectangle once";
    }
}

TEST(SpritePieces, OtherSpritesAndEmptyRectanglesAreOnePieceOrNone) {
    EXPECT_EQ(spriteCornerShare("heart_full"), 0.0f);
    // A share of zero means no corners to keep, so the whole sprite is stretched.
    const SpritePieces whole = spritePieces(glm::vec4(0, 0, 50, 10), 0.0f);
    ASSERT_EQ(whole.count, 1);
    EXPECT_EQ(whole.begin()->uv, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(spritePieces(glm::vec4(5, 5, 0, 40), spriteCornerShare("panel")).count, 0);
}

}  // namespace
}  // namespace golazor::test
