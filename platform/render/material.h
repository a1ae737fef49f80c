#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace golazor {

class LinkContext;
class Scene;

/// The look of a surface. Renderers share one material by name within a scene; a renderer that
/// is given its own copy (MeshRenderer::material()) changes alone.
class Material {
  public:
    /// "Mobile" (flat lit, cheap), "Standard" (lit with highlights and shadows), "Unlit", or the
    /// name of a full-screen pass ("Posterize", "Scanlines", "Tint") for image effects.
    std::string shader = "Mobile";
    /// [r, g, b, a] fractions multiplied with the texture.
    glm::vec4 color{1.0f};
    /// Added light that bloom picks up, [r, g, b] fractions.
    glm::vec3 emission{0.0f};
    /// A built-in pattern ("stripes", "checker", "net", "tiles", "grid", "dots") or a sprite
    /// name from the game's resources; "" for none.
    std::string texture;
    /// The pattern's second colour; the first is white, so `color` tints it.
    glm::vec4 texture_color{0.8f, 0.8f, 0.8f, 1.0f};
    /// Texture repeats across the surface.
    glm::vec2 tiling{1.0f};
    /// Main-texture offset in texture widths; scrolling textures write it every frame.
    glm::vec2 offset{0.0f};
    /// True for surfaces drawn after opaque ones with blending (alpha below 1).
    bool transparent = false;
    /// True for marks that nothing of the scene may hide (the aim marker): drawn last, blended like
    /// see-through surfaces, without the depth test.
    bool on_top = false;
    /// The name it is shared under in its scene ("" for a copy of its own).
    std::string name;

    /// Sets a named shader value ("_Arc2": the ring's arc in degrees).
    void setFloat(std::string_view key, float value);
    /// The named value, or `fallback` when it was never set.
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    bool hasFloat(std::string_view key) const;
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

    /// Applies the keys of a material description; throws std::runtime_error on an unknown key.
    void apply(const nlohmann::json& desc);

  private:
    std::vector<std::pair<std::string, float>> floats_;
};

/// A material as a scene file writes it: a name from the scene folder's "materials.json"
/// palette ("Grass"), or an object of keys, optionally {"base": "Grass", ...overrides} or
/// {"name": "Kit_home", ...} to define a shared one in place.
class MaterialRef {
  public:
    MaterialRef() = default;
    explicit MaterialRef(std::shared_ptr<Material> material) : material_(std::move(material)) {}

    /// The material, made on first use: a named one shared with every other user of that name in
    /// `scene`; an unnamed description is a material of its own. Never nullptr.
    const std::shared_ptr<Material>& resolve(Scene& scene);
    /// The material if already made; nullptr before resolve().
    const std::shared_ptr<Material>& get() const { return material_; }
    void set(std::shared_ptr<Material> material) { material_ = std::move(material); }
    /// Replaces the description (the scene loader's way).
    void setDesc(nlohmann::json desc);
    /// The description the scene gave; null when there was none.
    const nlohmann::json& desc() const { return desc_; }

  private:
    nlohmann::json desc_;
    std::shared_ptr<Material> material_;
};

/// The shared material called `name` in `scene`, made from the palette on first use. An unknown
/// name logs once and gives a plain magenta material so the mistake shows on screen.
std::shared_ptr<Material> sharedMaterial(Scene& scene, const std::string& name);
/// Makes a material from a description (a name, or an object as MaterialRef takes).
std::shared_ptr<Material> makeMaterial(Scene& scene, const nlohmann::json& desc);

template <class T>
struct FieldCodec;

template <>
struct FieldCodec<MaterialRef> {
    static void read(const nlohmann::json& v, MaterialRef& out, LinkContext&);
    /// The shared material's name once one is set, else the description.
    static nlohmann::json write(const MaterialRef& v);
};

}  // namespace golazor
