#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>

namespace golazor {

/// The share of a sprite's side, from each edge, that holds a rounded corner of the sprites
/// drawn with their corners kept ("button", "panel"); 0 for sprites that are simply stretched.
float spriteCornerShare(const std::string& sprite);

/// One piece of a sprite on screen: `rect` (x, y, width, height in pixels) shows the part
/// `uv` (u0, v0, u1, v1) of the sprite.
struct SpritePiece {
    glm::vec4 rect{0.0f};
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
};

/// At most nine pieces, in a fixed array: sprites are drawn every frame.
struct SpritePieces {
    std::array<SpritePiece, 9> pieces{};
    int count = 0;
    const SpritePiece* begin() const { return pieces.data(); }
    const SpritePiece* end() const { return pieces.data() + count; }
};

/// The pieces that draw a sprite over `rect` with its corners as they are in a square of the
/// rectangle's shorter side: the four corners kept, the edges stretched along, the middle
/// stretched both ways (nine pieces, fewer where a rectangle is too thin for some). A sprite
/// without corners is one piece over the whole rectangle.
SpritePieces spritePieces(const glm::vec4& rect, float corner_share);

}  // namespace golazor
