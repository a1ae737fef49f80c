#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace golazor {

/// Draws one primitive with a material, placed by its object's transform.
class MeshRenderer : public Component {
  public:
    /// The primitive's name as a scene file writes it ("Box", "Ring", ...).
    std::string mesh = "Box";
    /// The material as the scene gives it (a palette name or a description).
    MaterialRef material_ref;
    bool cast_shadows = true;

    void onAttached() override;

    /// The material shared with every renderer given the same name; changing it changes them all.
    Material& sharedMaterial();
    /// This renderer's own material: the first call replaces the shared one by a copy, so later
    /// changes touch no other object.
    Material& material();
    /// Puts another material in place (shared with whoever else holds it).
    void setSharedMaterial(std::shared_ptr<Material> material);
    /// The material for drawing; valid while the renderer lives or until the material changes.
    const Material& drawMaterial();
    Primitive primitive() const { return primitive_; }
    void setPrimitive(Primitive primitive);
    /// True after material() made the copy.
    bool ownsMaterial() const { return owns_material_; }

  private:
    Primitive primitive_ = Primitive::Box;
    bool owns_material_ = false;
};

/// A sprite from the game's resources (resources/sprites/<name>.png) on an upright square of
/// `size` world units, tinted by `color`; a missing file shows the square in its colour.
class SpriteRenderer : public Component {
  public:
    std::string sprite;
    glm::vec4 color{1.0f};
    /// Width and height in world units, before the object's scale.
    glm::vec2 size{1.0f};
    /// When true the square turns to face the camera.
    bool billboard = false;
    /// When true the square is drawn over the finished picture, after the camera's effects and in
    /// front of everything in the scene: screen furniture placed in the world (the hearts), which a
    /// glare must not wash out nor a figure's arm hide.
    bool overlay = false;
};

/// The one sun of a scene: it shines along its object's forward axis.
class Light : public Component {
  public:
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;
    /// The light every surface gets from all around, [r, g, b] fractions.
    glm::vec3 ambient{0.42f, 0.45f, 0.52f};
    bool shadows = true;
    /// Half the side of the square, centred on the camera's view, that receives shadows; world units.
    float shadow_extent = 30.0f;
};

/// The highlight drawn around an object and everything below it.
class Outline : public Component {
  public:
    /// "OutlineAll" (also where other things hide the object), "OutlineVisible" (only where it
    /// shows), or "SilhouetteOnly" (where it is hidden, a bold line where it ends over a light tint;
    /// nothing where it shows).
    std::string mode = "OutlineVisible";
    glm::vec4 color{1.0f, 0.9f, 0.1f, 1.0f};
    /// Width of the line in pixels at 720 lines of screen.
    float width = 4.0f;

    enum class Mode { OutlineAll, OutlineVisible, SilhouetteOnly };
    Mode outlineMode() const;
    void setMode(Mode mode);
};

}  // namespace golazor
