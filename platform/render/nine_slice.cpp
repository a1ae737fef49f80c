#include "platform/render/nine_slice.h"

#include <algorithm>

namespace golazor {

float spriteCornerShare(const std::string& sprite) {
    // Drawn by the sprite tool with corners of 0.16 and 0.08 of the side; the share keeps a
    // little of the straight edge beyond each.
    if (sprite == "button") return 0.1875f;
    if (sprite == "panel") return 0.09375f;
    return 0.0f;
}

SpritePieces spritePieces(const glm::vec4& rect, float corner_share) {
    SpritePieces out;
    if (corner_share <= 0.0f) {
        out.pieces[0] = {rect, {0.0f, 0.0f, 1.0f, 1.0f}};
        out.count = 1;
        return out;
    }
    const float corner = corner_share * std::min(std::abs(rect.z), std::abs(rect.w));
    // Column and row edges on screen and in the sprite; a rectangle without width or height
    // has no pieces.
    const float xs[4] = {rect.x, rect.x + corner, rect.x + rect.z - corner, rect.x + rect.z};
    const float ys[4] = {rect.y, rect.y + corner, rect.y + rect.w - corner, rect.y + rect.w};
    const float ts[4] = {0.0f, corner_share, 1.0f - corner_share, 1.0f};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            if (w <= 0.0f || h <= 0.0f) continue;
            out.pieces[static_cast<size_t>(out.count++)] = {{xs[col], ys[row], w, h},
                                                            {ts[col], ts[row], ts[col + 1], ts[row + 1]}};
        }
    return out;
}

}  // namespace golazor
