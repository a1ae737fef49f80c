/*
 * Resolves the texts a scene gives for meshes, materials and outline modes into the values drawing
 * uses, and registers the component fields by name. A mesh renderer looks its primitive up when
 * attached, while shared and drawing access to its material resolve the reference against the
 * scene on each call. Asking for an own material swaps a copy into that same reference, so drawing
 * picks it up without a separate path.
 */
#include "platform/render/renderers.h"

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/log.h"

namespace golazor {

void MeshRenderer::onAttached() {
    // An unknown name leaves primitive_ as it was, which is Box unless setPrimitive() ran earlier.
    if (auto p = primitiveFromName(mesh))
        primitive_ = *p;
    else
        Log::write("Render: '" + object().path() + "' asks for an unknown mesh '" + mesh +
                   "', drawn as a box");
    material_ref.resolve(scene());
}

Material& MeshRenderer::sharedMaterial() {
    return *material_ref.resolve(scene());
}

Material& MeshRenderer::material() {
    if (!owns_material_) {
        auto copy = std::make_shared<Material>(sharedMaterial());
        copy->name.clear();
        material_ref.set(std::move(copy));
        owns_material_ = true;
    }
    return *material_ref.get();
}

// Clearing the flag makes the next material() call copy again instead of changing the newly shared
// material.
void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
    material_ref.set(std::move(material));
    owns_material_ = false;
}

const Material& MeshRenderer::drawMaterial() {
    return *material_ref.resolve(scene());
}

// Both are written so that name and primitive agree; assigning `mesh` alone after attaching does
// not change primitive().
void MeshRenderer::setPrimitive(Primitive primitive) {
    primitive_ = primitive;
    mesh = primitiveName(primitive);
}

// Any other text, a misspelt mode included, counts as OutlineVisible without a report.
Outline::Mode Outline::outlineMode() const {
    if (mode == "OutlineAll") return Mode::OutlineAll;
    if (mode == "SilhouetteOnly") return Mode::SilhouetteOnly;
    return Mode::OutlineVisible;
}

void Outline::setMode(Mode m) {
    mode = m == Mode::OutlineAll       ? "OutlineAll"
           : m == Mode::SilhouetteOnly ? "SilhouetteOnly"
                                       : "OutlineVisible";
}

GOLAZOR_REGISTER(MeshRenderer) {
    type.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material_ref)
        .field("cast_shadows", &MeshRenderer::cast_shadows);
}

GOLAZOR_REGISTER(SpriteRenderer) {
    type.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("billboard", &SpriteRenderer::billboard)
        .field("overlay", &SpriteRenderer::overlay);
}

GOLAZOR_REGISTER(Light) {
    type.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("shadow_extent", &Light::shadow_extent);
}

GOLAZOR_REGISTER(Outline) {
    type.field("mode", &Outline::mode).field("color", &Outline::color).field("width", &Outline::width);
}

}  // namespace golazor
