// Screen-space bookkeeping for the camera's effects: which pixels an outline can reach, so the
// costly outline search runs only there.

#include <algorithm>
#include <cmath>

#include "platform/render/gl_parts.h"

namespace golazor {
namespace {

// Grid the distortion is sampled on to map a rectangle of the picture back to the screen.
constexpr int kGrid = 64;

}  // namespace

glm::vec2 lensDistort(glm::vec2 uv, float intensity) {
    const float k = -intensity / 100.0f;
    glm::vec2 d = uv - 0.5f;
    d *= (1.0f - 0.6f * k * glm::dot(d, d)) / (1.0f - 0.15f * k);
    return d + 0.5f;
}

PixelRect outlineScreenRect(const std::vector<glm::mat4>& models, const glm::mat4& view_projection, int width,
                            int height, float reach, float intensity) {
    const PixelRect whole{0, 0, width, height};
    glm::vec2 low(2.0f), high(-1.0f);
    for (const glm::mat4& model : models) {
        const glm::mat4 to_clip = view_projection * model;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                  (corner & 4) ? 0.5f : -0.5f, 1.0f);
            const glm::vec4 clip = to_clip * local;
            if (clip.w <= 1e-4f) return whole;
            const glm::vec2 uv = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
            low = glm::min(low, uv);
            high = glm::max(high, uv);
        }
    }
    // The line lies outside the shape by up to `reach`; two pixels more cover rounding.
    const glm::vec2 pad = glm::vec2(reach + 2.0f) / glm::vec2(width, height);
    low = glm::max(low - pad, glm::vec2(0.0f));
    high = glm::min(high + pad, glm::vec2(1.0f));
    if (high.x <= low.x || high.y <= low.y) return {};
    if (intensity != 0.0f) {
        // Screen points whose distorted look-up lands in the box, found on a grid; the box grows
        // by two grid steps so that no point between grid points is missed.
        const float step = 1.0f / kGrid;
        const glm::vec2 box_low = low - 2.0f * step, box_high = high + 2.0f * step;
        glm::vec2 seen_low(2.0f), seen_high(-1.0f);
        for (int gy = 0; gy <= kGrid; ++gy)
            for (int gx = 0; gx <= kGrid; ++gx) {
                const glm::vec2 screen(static_cast<float>(gx) * step, static_cast<float>(gy) * step);
                const glm::vec2 read = lensDistort(screen, intensity);
                if (glm::all(glm::greaterThanEqual(read, box_low)) &&
                    glm::all(glm::lessThanEqual(read, box_high))) {
                    seen_low = glm::min(seen_low, screen);
                    seen_high = glm::max(seen_high, screen);
                }
            }
        if (seen_high.x < seen_low.x) return {};
        low = glm::max(seen_low - step, glm::vec2(0.0f));
        high = glm::min(seen_high + step, glm::vec2(1.0f));
    }
    const glm::vec2 size(width, height);
    return {static_cast<int>(std::floor(low.x * size.x)), static_cast<int>(std::floor(low.y * size.y)),
            static_cast<int>(std::ceil(high.x * size.x)), static_cast<int>(std::ceil(high.y * size.y))};
}

}  // namespace golazor
