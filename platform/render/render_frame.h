#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/renderers.h"

namespace golazor {

class Camera;
class Scene;
class Material;

/// Instances of one primitive drawn with one material: one instanced draw.
struct DrawBatch {
    Primitive mesh = Primitive::Box;
    const Material* material = nullptr;
    /// Range in RenderFrame::models.
    uint32_t first = 0;
    uint32_t count = 0;
    bool cast_shadows = true;
    /// How far from the camera its farthest instance reaches (centre distance plus radius).
    float reach = 0.0f;
    /// Near the camera: drawn see-through, fading out towards the near clip (RenderFrame::fade).
    bool fade = false;
    /// A strip (a pitch line): drawn see-through, at least a pixel and a half wide on screen and
    /// fainter where it is narrower.
    bool thin = false;
    /// Round and small on screen: drawn from the coarse shape (buildCoarsePrimitive), which
    /// strays from the fine one by well under a pixel there.
    bool coarse = false;
};

struct SpriteDraw {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    const std::string* sprite = nullptr;
    /// Drawn over the finished picture (SpriteRenderer::overlay).
    bool overlay = false;
};

/// Everything below one Outline component, drawn into the highlight mask.
struct OutlineGroup {
    glm::vec4 color{1.0f};
    float width = 4.0f;
    Outline::Mode mode = Outline::Mode::OutlineVisible;
    /// Batches into RenderFrame::outline_models.
    std::vector<DrawBatch> batches;
};

/// What the camera sees this frame, sorted into batches; built without any graphics calls, so
/// the same list serves the OpenGL renderer, tests and benchmarks.
struct RenderFrame {
    Camera* camera = nullptr;
    int width = 0;
    int height = 0;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 view_projection{1.0f};
    glm::vec3 camera_position{0.0f};
    /// The depths over which fading batches go from gone to whole: the near clip, and that plus
    /// the camera's fade distance.
    glm::vec2 fade{0.0f};

    bool has_light = false;
    glm::vec3 light_direction{0.3f, -1.0f, 0.4f};
    glm::vec3 light_color{1.0f};
    glm::vec3 ambient{0.45f};
    bool shadows = false;
    glm::mat4 light_view_projection{1.0f};

    std::vector<glm::mat4> models;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> transparent;
    std::vector<SpriteDraw> sprites;
    std::vector<glm::mat4> outline_models;
    std::vector<OutlineGroup> outlines;
    /// Mesh renderers seen and those left out as outside the view.
    int meshes_seen = 0;
    int meshes_culled = 0;

    void clear();
    /// Draw calls the OpenGL renderer issues for the scene part of this frame (shadow, opaque,
    /// transparent, sprites and outline mask), not counting post passes and the interface.
    int sceneDrawCalls() const;
};

/// A 64-bit digest of what a frame shows, fed piece by piece: equal digests on two frames mean
/// the same picture (a still menu draws nothing the second time). Values go in as their bytes, so
/// -0 and 0 differ, which at worst draws one frame too many.
class FrameDigest {
  public:
    void add(const void* bytes, size_t size);
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        add(&value, sizeof(value));
    }
    void add(const std::string& text) {
        add(text.size());
        add(text.data(), text.size());
    }
    template <class T>
    void add(const std::vector<T>& values) {
        add(values.size());
        add(values.data(), values.size() * sizeof(T));
    }
    uint64_t value() const { return state_; }

  private:
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

/// Adds what `material` draws with (nothing but its absence for nullptr).
void digestMaterial(const Material* material, FrameDigest& digest);

/// Adds what the scene part of `frame` draws: the camera and its effects, the light, every
/// batch with the contents of its material, sprites and highlights. Not the interface.
void digestScene(const RenderFrame& frame, FrameDigest& digest);

/// Walks the active objects of a scene and fills a RenderFrame, keeping its buffers from frame to
/// frame so a steady scene allocates nothing.
class FrameBuilder {
  public:
    /// Fills `out` for the main camera and a picture of width x height pixels. Returns false
    /// (with `out` cleared) when the scene has no active camera.
    bool build(Scene& scene, int width, int height, RenderFrame& out);

  private:
    struct Item {
        uint64_t key;
        const Material* material;
        Primitive mesh;
        bool shadows;
        bool transparent;
        uint32_t model;
        int outline;
        float reach;
        bool fade = false;
        bool thin = false;
        bool coarse = false;
    };
    /// `outline` is the highlight group the object is in, -1 for none; `marked` is true below
    /// any highlight, switched on or not: what the player must keep in sight never fades.
    void visit(SceneObject& object, const glm::mat4& parent_world, int outline, bool marked,
               RenderFrame& out);
    void addMesh(MeshRenderer& renderer, const glm::mat4& world, int outline, bool marked, RenderFrame& out);
    static void makeBatches(std::vector<Item>& items, std::vector<DrawBatch>& opaque,
                            std::vector<DrawBatch>* transparent, std::vector<glm::mat4>& models,
                            const std::vector<glm::mat4>& source);
    void setUpLight(Scene& scene, RenderFrame& out);

    std::vector<Item> items_;
    std::vector<glm::mat4> scratch_models_;
    std::vector<std::vector<Item>> outline_items_;
    glm::vec4 planes_[6];
    Light* light_ = nullptr;
};

}  // namespace golazor
