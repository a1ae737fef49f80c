// Textures: the built-in surface patterns, and sprites read from the game's resources.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_parts.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace golazor {
namespace {

constexpr int kPatternSize = 128;

// Patterns are white and grey so a material's colour tints them.
using Painter = unsigned char (*)(int x, int y);

// The mesh shader's stripesAt and checkerAt draw the same patterns without these textures.
unsigned char stripes(int, int y) {
    return (y / (kPatternSize / 4)) % 2 ? 255 : 214;
}
unsigned char checker(int x, int y) {
    return ((x / 16) + (y / 16)) % 2 ? 255 : 190;
}
unsigned char net(int x, int y) {
    const bool line = (x % 16) < 2 || (y % 16) < 2;
    return line ? 255 : 0;
}
unsigned char tiles(int x, int y) {
    const bool grout = (x % 32) < 2 || (y % 32) < 2;
    return grout ? 150 : ((x / 32 + y / 32) % 2 ? 255 : 236);
}
unsigned char grid(int x, int y) {
    return (x % 32) < 2 || (y % 32) < 2 ? 255 : 200;
}
unsigned char dots(int x, int y) {
    const float dx = static_cast<float>(x % 32) - 16.0f, dy = static_cast<float>(y % 32) - 16.0f;
    return dx * dx + dy * dy < 36.0f ? 255 : 205;
}

struct Pattern {
    const char* name;
    Painter paint;
    bool alpha_from_value;
    // Fine detail blends between neighbouring mipmap levels, so that where one level gives way
    // to the next (a line across a far wall) does not crawl over it as the camera moves. The
    // pitch's wide stripes show no such line and cover half the screen, where blending two
    // levels would cost the software renderer over a millisecond a frame.
    bool fine;
};

const Pattern kPatterns[] = {{TextureCache::kStripes, stripes, false, false},
                             {TextureCache::kChecker, checker, false, true},
                             {"net", net, true, true},
                             {"tiles", tiles, false, true},
                             {"grid", grid, false, true},
                             {"dots", dots, false, true}};

void logOnce(const std::string& line) {
    static std::vector<std::string> said;
    if (std::find(said.begin(), said.end(), line) != said.end()) return;
    said.push_back(line);
    Log::write(line);
}

// The mipmap chain is made here rather than by the driver: the software renderer would build
// a shader for each level, which costs more at start-up than the whole picture.
void uploadWithMipmaps(const unsigned char* rgba, int width, int height) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    std::vector<unsigned char> level(rgba, rgba + static_cast<size_t>(width) * height * 4), next;
    for (int mip = 1; width > 1 || height > 1; ++mip) {
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        next.assign(static_cast<size_t>(w) * h * 4, 0);
        // Each texel averages the 2x2 block above it (a single row or column at the thin end).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                    auto at = [&](int px, int py) {
                        return level[(static_cast<size_t>(py) * width + px) * 4 + c];
                    };
                    const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                    next[(static_cast<size_t>(y) * w + x) * 4 + c] =
                        static_cast<unsigned char>((sum + 2) / 4);
                }
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
        width = w;
        height = h;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

GlId TextureCache::upload(const unsigned char* rgba, int width, int height, bool repeat) {
    GlId texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    uploadWithMipmaps(rgba, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < texels; ++i)
        if (rgba[i * 4 + 3] != 255) {
            see_through_.insert(texture);
            break;
        }
    return texture;
}

GlId TextureCache::get(const std::string& name) {
    if (name.empty()) return 0;
    if (auto found = textures_.find(name); found != textures_.end()) return found->second;
    for (const Pattern& p : kPatterns) {
        if (name != p.name) continue;
        std::vector<unsigned char> pixels(kPatternSize * kPatternSize * 4);
        for (int y = 0; y < kPatternSize; ++y)
            for (int x = 0; x < kPatternSize; ++x) {
                const unsigned char v = p.paint(x, y);
                unsigned char* px = &pixels[static_cast<size_t>((y * kPatternSize + x) * 4)];
                px[0] = px[1] = px[2] = p.alpha_from_value ? 255 : v;
                px[3] = p.alpha_from_value ? v : 255;
            }
        const GlId texture = upload(pixels.data(), kPatternSize, kPatternSize, true);
        if (p.fine) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        return textures_[name] = texture;
    }
    return textures_[name] = sprite(name);
}

GlId TextureCache::sprite(const std::string& name) {
    if (name.empty()) return 0;
    if (auto found = sprites_.find(name); found != sprites_.end()) return found->second;
    const std::string path = sprite_dir_ + "/" + name + ".png";
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    GlId texture = 0;
    if (pixels) {
        texture = upload(pixels, width, height, false);
        stbi_image_free(pixels);
    } else {
        logOnce("Render: no sprite '" + name + "' (" + path + "), drawn as a plain square");
    }
    sprites_[name] = texture;
    return texture;
}

GlId TextureCache::white() {
    if (!white_) {
        const unsigned char px[4] = {255, 255, 255, 255};
        white_ = upload(px, 1, 1, true);
    }
    return white_;
}

void TextureCache::destroy() {
    // Sprites named by materials sit in both maps; they are deleted with the sprites.
    for (auto& [name, id] : textures_)
        if (id && !sprites_.count(name)) glDeleteTextures(1, &id);
    textures_.clear();
    for (auto& [name, id] : sprites_)
        if (id) glDeleteTextures(1, &id);
    sprites_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
    see_through_.clear();
}

}  // namespace golazor
