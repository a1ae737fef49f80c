// Which pixels the outline search covers: it must hold every pixel an outline can reach, with
// and without lens distortion, and stay small around a small object.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/render/gl_parts.h"

namespace golazor::test {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

glm::mat4 viewProjection() {
    return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 100.0f) *
           glm::lookAt(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f),
                       glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::mat4 unitAt(glm::vec3 position, float scale = 1.0f) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
}

bool inside(const PixelRect& r, glm::vec2 pixel) {
    return pixel.x >= static_cast<float>(r.x0) && pixel.x < static_cast<float>(r.x1) &&
           pixel.y >= static_cast<float>(r.y0) && pixel.y < static_cast<float>(r.y1);
}

// The pixel (rows from the bottom) showing a world point, before distortion.
glm::vec2 pixelOf(glm::vec3 world) {
    const glm::vec4 clip = viewProjection() * glm::vec4(world, 1.0f);
    return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(kWidth, kHeight);
}

TEST(OutlineRect, HoldsTheShapeAndItsLineAndLittleMore) {
    const std::vector<glm::mat4> models = {unitAt({1.0f, 0.5f, -10.0f})};
    const float reach = 6.0f;
    const PixelRect r = outlineScreenRect(models, viewProjection(), kWidth, kHeight, reach, 0.0f);
    ASSERT_FALSE(r.empty());
    // Corners of the unit box, and points a line's width beyond its projected edge.
    for (float x : {0.5f, 1.5f})
        for (float y : {0.0f, 1.0f}) {
            const glm::vec2 corner = pixelOf({x, y, -9.5f});
            EXPECT_TRUE(inside(r, corner));
            EXPECT_TRUE(inside(r, corner + glm::vec2(x > 1.0f ? reach : -reach, y > 0.5f ? reach : -reach)));
        }
    EXPECT_LT(r.area(), kWidth * kHeight / 20) << "a small object keeps the search small";
}

TEST(OutlineRect, EdgeCasesOfTheView) {
    const glm::mat4 vp = viewProjection();
    EXPECT_TRUE(outlineScreenRect({}, vp, kWidth, kHeight, 4.0f, 0.0f).empty()) << "nothing outlined";
    EXPECT_TRUE(outlineScreenRect({unitAt({40.0f, 0.0f, -10.0f})}, vp, kWidth, kHeight, 4.0f, 0.0f).empty())
        << "off to the side";
    const PixelRect behind = outlineScreenRect({unitAt({0.0f, 0.0f, 0.2f})}, vp, kWidth, kHeight, 4.0f, 0.0f);
    EXPECT_EQ(behind.area(), static_cast<long>(kWidth) * kHeight) << "reaching behind the camera: all of it";
}

// With the lens bulging, a pixel shows the picture at lensDistort(pixel); every screen pixel
// whose read lands on the outlined shape must be inside the rectangle.
TEST(OutlineRect, FollowsTheLensDistortion) {
    for (const float intensity : {-40.0f, -80.0f, 30.0f})
        for (const glm::vec3 at : {glm::vec3(3.5f, 1.5f, -8.0f), glm::vec3(-0.2f, -0.3f, -6.0f)}) {
            const std::vector<glm::mat4> models = {unitAt(at, 0.6f)};
            const float reach = 4.0f;
            const PixelRect r =
                outlineScreenRect(models, viewProjection(), kWidth, kHeight, reach, intensity);
            const PixelRect plain = outlineScreenRect(models, viewProjection(), kWidth, kHeight, reach, 0.0f);
            int covered = 0;
            for (int y = 0; y < kHeight; y += 3)
                for (int x = 0; x < kWidth; x += 3) {
                    const glm::vec2 screen((static_cast<float>(x) + 0.5f) / kWidth,
                                           (static_cast<float>(y) + 0.5f) / kHeight);
                    const glm::vec2 read = lensDistort(screen, intensity) * glm::vec2(kWidth, kHeight);
                    if (!inside(plain, read)) continue;
                    ++covered;
                    EXPECT_TRUE(inside(r, glm::vec2(x, y))) << intensity << " at " << x << "," << y;
                }
            EXPECT_GT(covered, 0) << intensity;
        }
}

}  // namespace
}  // namespace golazor::test
