#pragma once

// The pieces of the OpenGL renderer, shared by its gl_*.cpp files. No OpenGL header here:
// object names are plain unsigned ints.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace golazor {

struct UiDrawList;
class Material;

using GlId = unsigned int;

/// The programs the renderer draws with.
enum class Program { Mesh, Depth, Mask, Sky, Composite, Bright, Blur, Image, Ui, Count };

/// Compiles and keeps every program; uniform locations are looked up once.
class ShaderLibrary {
  public:
    /// Builds every program with `version_line` ("#version 330 core" or "#version 300 es").
    /// Returns false and fills `log` when one fails.
    bool build(const std::string& version_line, std::string& log);
    void destroy();
    GlId id(Program p) const { return programs_[static_cast<size_t>(p)]; }
    /// The location of a uniform of the program; -1 when it has none. `name` must be a literal:
    /// locations are cached by its address.
    int uniform(Program p, const char* name);

  private:
    GlId programs_[static_cast<size_t>(Program::Count)] = {};
    std::unordered_map<const char*, int> locations_[static_cast<size_t>(Program::Count)];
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
    void destroy();

  private:
    GlId upload(const unsigned char* rgba, int width, int height, bool repeat);
    std::string sprite_dir_;
    std::unordered_map<std::string, GlId> textures_;
    std::unordered_map<std::string, GlId> sprites_;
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

/// Compiles one program from sources with the version line put in front; returns 0 on failure
/// with the compiler's message in `log`.
GlId compileProgram(const std::string& version_line, const char* vertex, const char* fragment,
                    std::string& log);

}  // namespace golazor
