// Draws the game's sprites into resources/sprites/<name>.png. Each sprite is a few shapes given by
// their signed distance (negative inside), filled with anti-aliased edges on a clear background.
//     golazor_make_sprites <folder>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The side of a sprite in pixels. Shapes span 2 units, so a pixel is 2 / 128 = 0.015625 units
// wide.
constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

// Channels run from 0 to 1 and are not multiplied by alpha.
struct Color {
    float r, g, b, a;
};

// Coordinates run from -1 to 1 across the sprite, y up.
using Shape = std::function<float(float x, float y)>;

float circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// hw and hh are half the sides with the rounding included: the box is shrunk by `round`, then the
// distance is moved out again by as much. With half sides of 0.98 and round 0.3, the corner point
// (0.98, 0.98) gets hypot(0.3, 0.3) - 0.3 = 0.12, so it falls outside.
float box(float x, float y, float cx, float cy, float hw, float hh, float round = 0.0f) {
    const float dx = std::abs(x - cx) - hw + round;
    const float dy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - round;
}

// Inside when on the left of every edge of a counter-clockwise polygon (a convex one).
float convex(float x, float y, const std::vector<std::array<float, 2>>& p) {
    // Lower than any distance met here, so the first edge replaces it. An empty list would keep it
    // and count as inside everywhere.
    float d = -1e9f;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float len = std::hypot(ex, ey);
        // The distance from the edge's line, positive on its right; the largest decides, so one
        // such edge puts the point outside. For the edge (0, 0) to (1, 0) the point (0, 0.5) gives
        // -0.5. Two equal neighbouring corners would make len 0.
        d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / len);
    }
    return d;
}

// min joins shapes: a point in either lobe or in the lower part belongs to the heart.
float heart(float x, float y) {
    const float lobes = std::min(circle(x, y, -0.38f, 0.3f, 0.42f), circle(x, y, 0.38f, 0.3f, 0.42f));
    const float point = convex(x, y, {{-0.78f, 0.18f}, {0.0f, -0.85f}, {0.78f, 0.18f}, {0.0f, 0.5f}});
    return std::min(lobes, point);
}

// Turns a shape into a band along its edge, 2 * width thick: a circle of radius 0.42 with width
// 0.1 leaves radii 0.32 to 0.52.
float ring(float d, float width) {
    return std::abs(d) - width;
}

// One sprite as RGBA bytes, top row first, fully clear at the start. Fills stack in call order, so
// a sprite is painted from back to front.
class Canvas {
  public:
    Canvas() : pixels_(kSize * kSize * 4, 0) {}

    // Paints `color` where the shape is negative, over what is there.
    void fill(const Shape& shape, Color color) {
        const float pixel = 2.0f / kSize;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) {
                const float x = -1.0f + (static_cast<float>(px) + 0.5f) * pixel;
                // Samples the pixel's centre, and flips y because row 0 is the top one: it gets y
                // = 0.992.
                const float y = 1.0f - (static_cast<float>(py) + 0.5f) * pixel;
                // The edge fades over one pixel: distance 0 covers half, half a pixel inside
                // covers all and half a pixel outside nothing. A shape whose values are not true
                // distances near its edge would come out blurred or jagged.
                const float coverage = std::clamp(0.5f - shape(x, y) / pixel, 0.0f, 1.0f);
                blend(px, py, color, coverage);
            }
    }

    bool save(const std::string& path) const {
        // The last argument is the bytes in a row, 128 * 4 = 512; the writer returns 0 on failure.
        return stbi_write_png(path.c_str(), kSize, kSize, 4, pixels_.data(), kSize * 4) != 0;
    }

  private:
    void blend(int px, int py, Color c, float coverage) {
        if (coverage <= 0.0f) return;
        unsigned char* p = &pixels_[static_cast<size_t>((py * kSize + px) * 4)];
        const float a = c.a * coverage;
        const float under = static_cast<float>(p[3]) / 255.0f;
        // Paint at 0.5 gives 0.5 over a clear pixel and 1 over an opaque one.
        const float out_a = a + under * (1.0f - a);
        const float channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float below = static_cast<float>(p[i]) / 255.0f;
            // What lies below counts by its own alpha, so the black of a clear pixel does not
            // darken soft edges: 0.9 at alpha 0.5 over clear gives 0.45 / 0.5 = 0.9. The test
            // avoids dividing by zero.
            const float v = out_a > 0.0f ? (channels[i] * a + below * under * (1.0f - a)) / out_a : 0.0f;
            p[i] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
        p[3] = static_cast<unsigned char>(std::lround(out_a * 255.0f));
    }

    std::vector<unsigned char> pixels_;
};

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kInk{0.08f, 0.08f, 0.1f, 1.0f};
constexpr Color kRed{0.9f, 0.12f, 0.16f, 1.0f};
constexpr Color kGrey{0.45f, 0.45f, 0.5f, 1.0f};
constexpr Color kYellow{1.0f, 0.92f, 0.02f, 1.0f};
constexpr Color kGreen{0.15f, 0.65f, 0.25f, 1.0f};
constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.45f};

// The round backdrop of the on-screen action buttons.
void buttonDisc(Canvas& c, Color color) {
    // The shade reaches past the coloured disc, from 0.86 to 0.95, and stays visible as a
    // translucent rim.
    c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.95f); }, kShade);
    c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.86f); }, color);
}

struct Sprite {
    const char* name;
    std::function<void(Canvas&)> draw;
};

// Built on the first call and kept, so main can ask again for the count.
const std::vector<Sprite>& sprites() {
    static const std::vector<Sprite> list = {
        {"heart_full",
         [](Canvas& c) {
             // Subtracting 0.06 moves the edge outwards, which leaves an ink rim of about 4 pixels
             // around the heart painted next.
             c.fill([](float x, float y) { return heart(x, y) - 0.06f; }, kInk);
             c.fill(heart, kRed);
             c.fill([](float x, float y) { return circle(x, y, -0.38f, 0.38f, 0.14f); }, {1, 1, 1, 0.6f});
         }},
        {"heart_less",
         [](Canvas& c) {
             c.fill([](float x, float y) { return heart(x, y) - 0.06f; }, kInk);
             c.fill(heart, kGrey);
         }},
        {"btn_bomb",
         [](Canvas& c) {
             buttonDisc(c, {0.95f, 0.45f, 0.1f, 1});
             c.fill([](float x, float y) { return circle(x, y, -0.08f, -0.12f, 0.45f); }, kInk);
             c.fill([](float x, float y) { return box(x, y, 0.25f, 0.3f, 0.12f, 0.08f, 0.02f); }, kInk);
             c.fill([](float x, float y) { return circle(x, y, 0.42f, 0.48f, 0.1f); }, kYellow);
         }},
        {"btn_speed",
         [](Canvas& c) {
             buttonDisc(c, {0.2f, 0.55f, 0.95f, 1});
             c.fill(
                 [](float x, float y) {
                     return convex(x, y, {{-0.1f, 0.7f}, {-0.45f, -0.05f}, {0.05f, -0.05f}});
                 },
                 kYellow);
             c.fill(
                 [](float x, float y) {
                     return convex(x, y, {{-0.05f, 0.1f}, {0.45f, 0.1f}, {0.1f, -0.7f}});
                 },
                 kYellow);
         }},
        {"btn_jump",
         [](Canvas& c) {
             buttonDisc(c, kGreen);
             c.fill(
                 [](float x, float y) {
                     return convex(x, y, {{0.0f, 0.65f}, {-0.5f, 0.05f}, {0.5f, 0.05f}});
                 },
                 kWhite);
             // The shaft's top is at y = 0.1, above the arrow head's base at 0.05, so the two
             // overlap without a gap.
             c.fill([](float x, float y) { return box(x, y, 0.0f, -0.25f, 0.18f, 0.35f); }, kWhite);
         }},
        {"btn_action",
         [](Canvas& c) {
             buttonDisc(c, kRed);
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.5f); }, kWhite);
             c.fill(
                 [](float x, float y) {
                     return convex(
                         x, y,
                         {{0.0f, 0.2f}, {-0.19f, 0.06f}, {-0.12f, -0.16f}, {0.12f, -0.16f}, {0.19f, 0.06f}});
                 },
                 kInk);
         }},
        {"btn_roll",
         [](Canvas& c) {
             buttonDisc(c, {0.6f, 0.3f, 0.85f, 1});
             c.fill(
                 [](float x, float y) {
                     const float arc = ring(circle(x, y, 0.0f, 0.0f, 0.42f), 0.1f);
                     // max with a negated shape cuts that shape out. The wedge starts at the
                     // centre and opens the ring between about 14 and 45 degrees.
                     return std::max(arc, -convex(x, y, {{0.0f, 0.0f}, {0.8f, 0.2f}, {0.8f, 0.8f}}));
                 },
                 kWhite);
             c.fill(
                 [](float x, float y) {
                     // The arrow head sits over the gap's lower end, its base wider than the band.
                     return convex(x, y, {{0.28f, 0.05f}, {0.62f, 0.05f}, {0.45f, 0.35f}});
                 },
                 kWhite);
         }},
        {"btn_pause",
         [](Canvas& c) {
             buttonDisc(c, kInk);
             c.fill([](float x, float y) { return box(x, y, -0.2f, 0.0f, 0.1f, 0.38f, 0.04f); }, kWhite);
             c.fill([](float x, float y) { return box(x, y, 0.2f, 0.0f, 0.1f, 0.38f, 0.04f); }, kWhite);
         }},
        {"btn_camera",
         [](Canvas& c) {
             buttonDisc(c, kInk);
             c.fill([](float x, float y) { return box(x, y, 0.0f, -0.05f, 0.5f, 0.32f, 0.08f); }, kWhite);
             c.fill([](float x, float y) { return circle(x, y, 0.0f, -0.05f, 0.2f); }, kInk);
         }},
        {"joystick_base",
         [](Canvas& c) {
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.97f); }, {0, 0, 0, 0.3f});
             // Covers radii 0.84 to 0.96, just inside the disc's 0.97.
             c.fill([](float x, float y) { return ring(circle(x, y, 0.0f, 0.0f, 0.9f), 0.06f); }, kWhite);
         }},
        {"joystick_knob",
         [](Canvas& c) {
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.95f); }, kShade);
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.85f); }, kWhite);
         }},
        {"knob",
         [](Canvas& c) { c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.95f); }, kWhite); }},
        // The corners of "button" and "panel" are kept when drawn stretched; their share of the
        // side is in platform/render/nine_slice.cpp and must hold the rounding drawn here.
        {"button",
         [](Canvas& c) {
             // Margin and rounding take 0.02 + 0.3 of the 2 units, so a corner needs 0.16 of the
             // side.
             c.fill([](float x, float y) { return box(x, y, 0.0f, 0.0f, 0.98f, 0.98f, 0.3f); }, kWhite);
         }},
        {"panel",
         [](Canvas& c) {
             // Here a corner needs (0.01 + 0.15) / 2 = 0.08 of the side.
             c.fill([](float x, float y) { return box(x, y, 0.0f, 0.0f, 0.99f, 0.99f, 0.15f); }, kWhite);
         }},
        // Tinted by the distance counter: one colour per trophy, the star's colour per round.
        {"trophy",
         [](Canvas& c) {
             // The two handles are rings whose inner halves vanish under the bowl.
             c.fill([](float x, float y) { return ring(circle(x, y, -0.55f, 0.35f, 0.2f), 0.07f); }, kWhite);
             c.fill([](float x, float y) { return ring(circle(x, y, 0.55f, 0.35f, 0.2f), 0.07f); }, kWhite);
             // max keeps what both shapes share: the circle would reach y = 0.85 and is cut flat
             // at 0.75.
             c.fill([](float x, float y) { return std::max(circle(x, y, 0.0f, 0.3f, 0.55f), y - 0.75f); },
                    kWhite);
             c.fill([](float x, float y) { return box(x, y, 0.0f, 0.6f, 0.55f, 0.15f); }, kWhite);
             c.fill([](float x, float y) { return box(x, y, 0.0f, -0.42f, 0.1f, 0.2f); }, kWhite);
             c.fill([](float x, float y) { return box(x, y, 0.0f, -0.72f, 0.42f, 0.12f, 0.04f); }, kWhite);
         }},
        {"star",
         [](Canvas& c) {
             // Five kites from the middle: a tip and the two inner corners beside it.
             const auto at = [](float turn, float r) {
                 // `turn` counts fifths of a circle counter-clockwise from straight up, so whole
                 // numbers are tips and halves lie midway between them.
                 const float a = kPi / 2.0f + turn * 2.0f * kPi / 5.0f;
                 return std::array<float, 2>{r * std::cos(a), r * std::sin(a) - 0.05f};
             };
             for (int i = 0; i < 5; ++i) {
                 const float t = static_cast<float>(i);
                 c.fill(
                     [=](float x, float y) {
                         // Tip, left inner corner, middle, right inner corner: the
                         // counter-clockwise order convex needs.
                         return convex(x, y,
                                       {at(t, 0.95f), at(t + 0.5f, 0.4f), at(t, 0.0f), at(t - 0.5f, 0.4f)});
                     },
                     kWhite);
             }
         }},
        {"ball",
         [](Canvas& c) {
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.95f); }, kInk);
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.88f); }, kWhite);
             for (int i = 0; i < 5; ++i) {
                 const float a = kPi / 2.0f + static_cast<float>(i) * 2.0f * kPi / 5.0f;
                 // The patches reach 0.72 + 0.2 = 0.92, past the white disc's 0.88, and so run
                 // into the ink rim.
                 c.fill([a](float x,
                            float y) { return circle(x, y, 0.72f * std::cos(a), 0.72f * std::sin(a), 0.2f); },
                        kInk);
             }
             c.fill([](float x, float y) { return circle(x, y, 0.0f, 0.0f, 0.3f); }, kInk);
         }},
    };
    return list;
}

}  // namespace

// The folder must exist already, as nothing here creates it. The first file that cannot be written
// ends the run with 1; sprites saved before it stay.
int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "resources/sprites";
    for (const Sprite& sprite : sprites()) {
        Canvas canvas;
        sprite.draw(canvas);
        const std::string path = folder + "/" + sprite.name + ".png";
        if (!canvas.save(path)) {
            std::fprintf(stderr, "Could not write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu sprites written to %s\n", sprites().size(), folder.c_str());
    return 0;
}
