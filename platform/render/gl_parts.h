#pragma once

// The pieces of the OpenGL renderer, shared by its gl_*.cpp files. No OpenGL header here:
// object names are plain unsigned ints.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace golazor {

struct UiDrawList;
class Material;

using GlId = unsigned int;

/// The programs the renderer draws with.
enum class Program { Mesh, Depth, Mask, Sky, Composite, Bright, Blur, Image, Ui, Count };

/// Switches of the mesh program: each bit compiles one part of the shading in, so the software
/// renderer never runs code a material does not use.
namespace MeshFeature {
constexpr uint32_t kLit = 1;       // diffuse light and shadows ("Mobile")
constexpr uint32_t kStandard = 2;  // highlights, rim light and soft shadow edges ("Standard")
constexpr uint32_t kTexture = 4;   // multiplied by the material's texture
constexpr uint32_t kClip = 8;      // cut away: the ring's arc and see-through texels
constexpr uint32_t kShadow = 16;   // reads the shadow map
}  // namespace MeshFeature

/// Switches of the composite program, one per camera effect.
namespace PostFeature {
constexpr uint32_t kDistort = 1;
constexpr uint32_t kAberration = 2;
constexpr uint32_t kBloom = 4;
constexpr uint32_t kVignette = 8;
constexpr uint32_t kOutline = 16;
// The image pass's colour multiply, folded in instead of drawn as a pass of its own.
constexpr uint32_t kGrade = 32;
}  // namespace PostFeature

/// Compiles programs on first use, one per program and set of feature bits, and keeps them with
/// their uniform locations.
class ShaderLibrary {
  public:
    /// `version_line` goes in front of every source: "#version 330 core" or "#version 300 es".
    void setVersion(std::string version_line) { version_ = std::move(version_line); }
    /// Makes the program current, compiling it the first time; false (logged once) when the
    /// driver rejects it.
    bool use(Program p, uint32_t features = 0);
    /// The location of a uniform of the current program; -1 when it has none. `name` must be a
    /// literal: locations are cached by its address.
    int uniform(const char* name);
    /// Compiles every program with none and with all of its features; "" when all compile, the
    /// errors otherwise. Leaves no program current.
    std::string checkAll();
    void destroy();

  private:
    struct Entry {
        GlId id = 0;
        std::unordered_map<const char*, int> locations;
    };
    Entry* find(Program p, uint32_t features, std::string& log);
    std::string version_ = "#version 330 core";
    std::unordered_map<uint64_t, Entry> programs_;
    Entry* current_ = nullptr;
};

/// Textures by name: the built-in patterns and sprites read from the game's resources.
class TextureCache {
  public:
    explicit TextureCache(std::string sprite_dir) : sprite_dir_(std::move(sprite_dir)) {}
    /// The texture for a material's `texture` name (a pattern or a sprite); 0 when the name is
    /// unknown (logged once).
    GlId get(const std::string& name);
    /// A sprite by name; 0 when its file is missing (logged once).
    GlId sprite(const std::string& name);
    /// One white pixel: the texture of plain quads.
    GlId white();
    /// True when some texel of the texture is not fully opaque.
    bool seeThrough(GlId texture) const { return see_through_.count(texture) != 0; }
    void destroy();

  private:
    GlId upload(const unsigned char* rgba, int width, int height, bool repeat);
    std::string sprite_dir_;
    std::unordered_map<std::string, GlId> textures_;
    std::unordered_map<std::string, GlId> sprites_;
    std::unordered_set<GlId> see_through_;
    GlId white_ = 0;
};

/// Draws the user interface's quads, texts and outlines over the finished picture.
class UiPainter {
  public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool init(ShaderLibrary& shaders);
    /// Draws the list for a window of width x height pixels; returns the draw calls made.
    int draw(const UiDrawList& list, int width, int height, TextureCache& textures);
    void destroy();

  private:
    struct Impl;
    Impl* impl_;
};

/// A rectangle of pixels: x0, y0 inclusive, x1, y1 exclusive, rows counted from the bottom as
/// OpenGL counts them.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
};

/// Where the lens distortion of `intensity` (0 to -100) makes a point of the screen (0 to 1 both
/// ways) read the picture: the composite shader's formula.
glm::vec2 lensDistort(glm::vec2 uv, float intensity);

/// The pixels of a width x height screen that can show the outline around `models` (instances
/// of primitives, which fit the unit box) seen through `view_projection`, the line `reach`
/// pixels wide, after the lens distortion of `intensity`. The whole screen when an instance
/// reaches behind the camera; empty when none is in view.
PixelRect outlineScreenRect(const std::vector<glm::mat4>& models, const glm::mat4& view_projection, int width,
                            int height, float reach, float intensity);

/// Compiles one program from sources with `header` (version line and defines) put in front;
/// returns 0 on failure with the compiler's message in `log`.
GlId compileProgram(const std::string& header, const char* vertex, const char* fragment, std::string& log);

}  // namespace golazor
