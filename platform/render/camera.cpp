/*
 * Finds the camera that a scene is shown through and turns its settings into matrices and pixel
 * positions. The search walks the object tree depth first, and callers choose between a null
 * result and an exception when nothing qualifies. Projection and view matrices are rebuilt on each
 * call from the current fields and object pose, so nothing needs refreshing after a change. The
 * rest loads the camera's fields from scene files.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/lookup_error.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

namespace golazor {
namespace {

Camera* firstCamera(const SceneObject& object, bool want_main_tag) {
    // An inactive object ends the search for its whole subtree.
    if (!object.activeInHierarchy()) return nullptr;
    if (auto* camera = object.tryGet<Camera>())
        if (camera->enabled && (!want_main_tag || object.compareTag("MainCamera"))) return camera;
    for (const SceneObject* child : object.children())
        if (Camera* found = firstCamera(*child, want_main_tag)) return found;
    return nullptr;
}

}  // namespace

glm::mat4 Camera::viewMatrix() const {
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
    // The inverse of the camera's own placement moves the world into its space.
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // The scene is left-handed (x right, y up, z forward), so the view looks down +z.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, near_clip, far_clip);
}

std::optional<glm::vec2> Camera::worldToScreen(const glm::vec3& world, int width, int height) const {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::vec4 clip = projectionMatrix(aspect) * viewMatrix() * glm::vec4(world, 1.0f);
    // With this projection w is the depth along the view axis, so zero or less would divide by
    // zero or mirror the point.
    if (clip.w <= 0.0f) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // At 1280 x 720, ndc (0.5, 0.5) gives (960, 180). Points outside the view still return
    // coordinates, beyond the picture's edges.
    return glm::vec2((ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
                     (0.5f - ndc.y * 0.5f) * static_cast<float>(height));
}

Camera* mainCamera(Scene& scene) {
    // Two full walks, so a tagged camera deep in the last root beats an untagged one in the first.
    for (bool tagged : {true, false})
        for (const SceneObject* root : scene.roots())
            if (Camera* found = firstCamera(*root, tagged)) return found;
    return nullptr;
}

Camera& findMainCamera(Scene& scene) {
    Camera* camera = mainCamera(scene);
    if (!camera) throw LookupError("Main camera not found in scene '" + scene.name() + "'");
    return *camera;
}

void FieldCodec<EffectSetting>::read(const nlohmann::json& v, EffectSetting& out, LinkContext&) {
    if (v.is_null()) {
        out = {};
        return;
    }
    // Thrown before `out` is touched. A plain 0 passes and makes the effect present at no
    // strength, unlike null.
    if (!v.is_number()) throw LoadError("expected an effect intensity (a number) or null, found " + v.dump());
    out.present = true;
    out.intensity = v.get<float>();
}

GOLAZOR_REGISTER(Camera) {
    type.field("fov", &Camera::fov)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("fade_distance", &Camera::fade_distance)
        .field("clear_mode", &Camera::clear_mode)
        .field("background", &Camera::background)
        .field("sky_top", &Camera::sky_top)
        .field("sky_horizon", &Camera::sky_horizon)
        .field("bloom", &Camera::bloom)
        .field("vignette", &Camera::vignette)
        .field("lens_distortion", &Camera::lens_distortion)
        .field("chromatic_aberration", &Camera::chromatic_aberration)
        .field("bloom_tint", &Camera::bloom_tint);
}

}  // namespace golazor
