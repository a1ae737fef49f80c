#pragma once

// The pieces of the OpenGL renderer, shared by its gl_*.cpp files. No OpenGL header here:
// object names are plain unsigned ints.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/render_image.h"

namespace golazor {

struct UiDrawList;
class Material;
class Camera;
class ShaderLibrary;

using GlId = unsigned int;

/// The programs the renderer draws with.
enum class Program { Mesh, Mask, Sky, Composite, Bright, Blur, Image, Vignette, Ui, Count };

/// Switches of the mesh program: each bit compiles one part of the shading in, so the software
/// renderer never runs code a material does not use.
namespace MeshFeature {
constexpr uint32_t kLit = 1;        // diffuse light and shadows ("Mobile")
constexpr uint32_t kStandard = 2;   // highlights, rim light and soft shadow edges ("Standard")
constexpr uint32_t kTexture = 4;    // multiplied by the material's texture
constexpr uint32_t kClip = 8;       // cut away: the ring's arc and see-through texels
constexpr uint32_t kShadow = 16;    // reads the shadow map
constexpr uint32_t kThin = 32;      // a strip kept at least a pixel and a half wide, fainter for it
constexpr uint32_t kStripes = 64;   // the "stripes" pattern worked out instead of read
constexpr uint32_t kChecker = 128;  // the "checker" pattern worked out instead of read
// The fade towards the near clip is no switch: every mesh program has it, and it is off at the
// depths the renderer gives for things that do not fade. Each program first compiled in the
// middle of play keeps most of a megabyte of the driver's memory from then on, and anything the
// camera passes would otherwise need a fading copy of its program.
}  // namespace MeshFeature

/// Switches of the composite program, one per camera effect. The vignette, which comes and goes
/// while aiming, is a few sums per pixel: it is always compiled in and switched off by its
/// strength, so the driver keeps half as many programs.
namespace PostFeature {
constexpr uint32_t kDistort = 1;
constexpr uint32_t kAberration = 2;
constexpr uint32_t kBloom = 4;
constexpr uint32_t kOutline = 8;
// The image passes' colour multiply, folded in instead of drawn as a pass of its own.
constexpr uint32_t kGrade = 16;
// The effects of a goal, a hit or a death (bloom, the lens effects) come for a few seconds with
// or without the grade: their frames all take one program that has every one of them, each at no
// strength when off, so two programs (with and without the highlights) serve them all.
constexpr uint32_t kMoment = kDistort | kAberration | kBloom | kGrade;
}  // namespace PostFeature

/// Switches of the interface program.
namespace UiFeature {
// Plain colour, no texture read: on a software renderer the read costs several times the fill.
constexpr uint32_t kFlat = 1;
}  // namespace UiFeature

/// Highlight colours one frame can tell apart: the mask's code keeps six bits for the group and
/// the composite's table has this many entries; groups past the last share its colour.
constexpr int kOutlineColors = 16;

/// Compiles programs on first use, one per program and set of feature bits, and keeps them with
/// their uniform locations.
class ShaderLibrary {
  public:
    /// `version_line` goes in front of every source: "#version 330 core" or "#version 300 es".
    void setVersion(std::string version_line) { version_ = std::move(version_line); }
    /// Makes the program current, compiling it the first time; false (logged once) when the
    /// driver rejects it.
    bool use(Program p, uint32_t features = 0);
    /// Compiles the program now, ahead of its first use, leaving the current one current.
    void prepare(Program p, uint32_t features);
    /// How many programs have been compiled (the driver keeps memory for each).
    size_t count() const { return programs_.size(); }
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
    /// Patterns the mesh program works out (MeshFeature::kStripes, kChecker) rather than reads,
    /// which costs the software renderer less over the pitch and the stands. The stripes: four
    /// bands a tile across v, dark (214 of 255) first. The checker: eight squares a tile each
    /// way, the dark ones (190) at the corner.
    static constexpr const char* kStripes = "stripes";
    static constexpr const char* kChecker = "checker";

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
    int draw(const UiDrawList& list, int width, int height, TextureCache& textures) {
        layout(list, width, height, textures);
        return submit(width, height);
    }
    /// Lays the list out for a window of width x height pixels, ready for submit(). Returns, one
    /// per item, the corners (x0, y0, x1, y1) of everything the item draws, in pixels from the
    /// window's top-left corner: a text may reach outside its rectangle. Zero-sized for an item
    /// that draws nothing.
    const std::vector<glm::vec4>& layout(const UiDrawList& list, int width, int height,
                                         TextureCache& textures);
    /// Draws what layout() laid out last; returns the draw calls made.
    int submit(int width, int height);
    /// The text pictures kept for the next frames.
    size_t textPictures() const;
    void destroy();

  private:
    struct Impl;
    Impl* impl_;
};

/// A colour picture to draw into, with the depth buffer of the scene where it needs one.
struct Target {
    GlId fbo = 0, color = 0;
    int width = 0, height = 0;
};

/// Gives `t` a colour picture of width x height (made on first use) read through `filter`
/// (GL_LINEAR or GL_NEAREST), and `depth` (a renderbuffer, 0 for none) as its depth and stencil.
void makeTarget(Target& t, int width, int height, GlId depth, int filter);
void destroyTarget(Target& t);

/// The game's image passes of one frame. They are asked for before the scene is drawn and kept:
/// they only name images, so they can run later, and when all of them are "Tint" the scene is
/// drawn with their multiply straight away and no pass is left to draw. An image a "Tint" pass
/// wrote elsewhere stays the image it came from times a gain, which the composite multiplies in
/// as it reads.
class ImagePasses : public ImagePassSink {
  public:
    /// The image the scene is drawn into; the passes' own are 2 and 3.
    static constexpr uint32_t kSceneImage = 1;

    /// Everything a pass draws with: `scene` is the scene's picture, `full_screen` draws one
    /// full-screen triangle with the current program and counts the draw.
    struct Context {
        ShaderLibrary* shaders = nullptr;
        const Target* scene = nullptr;
        void (*full_screen)(void* owner) = nullptr;
        void* owner = nullptr;
    };

    explicit ImagePasses(Context context) : context_(context) {}
    ImagePasses(const ImagePasses&) = delete;
    ImagePasses& operator=(const ImagePasses&) = delete;
    ~ImagePasses() override;

    /// Asks the camera's controllers for their passes at width x height pixels. Returns the
    /// multiply the scene's shaders apply: all the passes when they are only "Tint", else none.
    glm::vec3 plan(Camera& camera, int width, int height);
    /// Draws the planned passes after the scene. Afterwards finalImage() holds the picture to
    /// show and grade() what the composite multiplies it by.
    void draw();
    const Target& finalImage() const { return targetOf(final_); }
    glm::vec3 grade() const { return final_gain_; }
    /// True when the final picture still has a multiply for the composite to apply.
    bool graded() const { return final_graded_; }
    /// Calls `visit(from, to, material)` for each pass planned this frame, in order.
    template <class Visit>
    void forEachPlanned(Visit visit) const {
        for (const PassCall& c : planned_) visit(c.from, c.to, c.material);
    }
    void destroy();

    void drawPass(const RenderImage& source, RenderImage& destination, const Material* material) override;

  private:
    static constexpr uint32_t kImageCount = 4;
    struct Pending {
        uint32_t from = 0;  // 0: the image holds its own pixels
        glm::vec3 gain{1.0f};
    };
    struct PassCall {
        uint32_t from, to;
        const Material* material;
    };
    const Target& targetOf(uint32_t id) const;
    Target& ready(uint32_t id);
    void pass(uint32_t from, uint32_t to, const Material* material);
    void realise(uint32_t id);
    void imagePass(GlId source, const Target& to, const Material* material);

    Context context_;
    Target pass_a_, pass_b_;
    int width_ = 0, height_ = 0;
    std::vector<PassCall> planned_;
    Pending pending_[kImageCount];
    uint32_t final_ = kSceneImage;
    glm::vec3 final_gain_{1.0f};
    bool final_graded_ = false;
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
