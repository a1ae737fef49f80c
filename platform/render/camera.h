#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/component.h"

namespace golazor {

class LinkContext;
class Scene;

/// One effect of the camera's post-processing profile. A profile may lack an effect; the game
/// then finds no setting and leaves it alone.
struct EffectSetting {
    bool present = false;
    /// Bloom 0 to 20 (20 is the red-out at a death), vignette 0 to 0.6, lens distortion 0 to -80,
    /// chromatic aberration 0 to 1.
    float intensity = 0.0f;
};

/// A perspective view from its object's position along its forward axis.
class Camera : public Component {
  public:
    /// Vertical field of view in degrees.
    float fov = 60.0f;
    /// Near and far clip distances in world units.
    float near_clip = 0.3f;
    float far_clip = 400.0f;
    /// Small things nearer than this beyond the near clip fade out towards it, so that one the
    /// camera passes through is never cut open by it (0: they are cut).
    float fade_distance = 1.0f;
    /// "Sky" (a gradient from `sky_horizon` to `sky_top`) or "SolidColor" (`background`).
    std::string clear_mode = "Sky";
    glm::vec4 background{0.1f, 0.1f, 0.12f, 1.0f};
    glm::vec4 sky_top{0.24f, 0.52f, 0.95f, 1.0f};
    glm::vec4 sky_horizon{0.78f, 0.9f, 1.0f, 1.0f};

    // The post-processing profile; a key missing from the scene file leaves that effect out.
    EffectSetting bloom;
    EffectSetting vignette;
    EffectSetting lens_distortion;
    EffectSetting chromatic_aberration;
    /// The colour bloom adds; reddish, as the game's strongest bloom is the red-out at a death.
    glm::vec3 bloom_tint{1.0f, 0.42f, 0.36f};

    /// The settings the profile has, nullptr for those it lacks (the game tests for that).
    EffectSetting* bloomSetting() { return bloom.present ? &bloom : nullptr; }
    EffectSetting* vignetteSetting() { return vignette.present ? &vignette : nullptr; }
    EffectSetting* lensDistortionSetting() { return lens_distortion.present ? &lens_distortion : nullptr; }
    EffectSetting* chromaticAberrationSetting() {
        return chromatic_aberration.present ? &chromatic_aberration : nullptr;
    }

    bool solidClear() const { return clear_mode == "SolidColor"; }
    /// Switches between the sky and the solid colour (the train interior clears to a colour).
    void setSolidClear(bool solid) { clear_mode = solid ? "SolidColor" : "Sky"; }

    /// World to view space, from the object's world position and rotation (scale ignored).
    glm::mat4 viewMatrix() const;
    /// View to clip space for a picture `aspect` wide per unit of height.
    glm::mat4 projectionMatrix(float aspect) const;
    /// Where a world point shows in a picture of width x height pixels, origin at the top-left;
    /// nullopt when it lies behind the camera.
    std::optional<glm::vec2> worldToScreen(const glm::vec3& world, int width, int height) const;
};

/// The camera the game shows: the first active, enabled camera tagged "MainCamera", else the
/// first active, enabled camera in tree order; nullptr when there is none.
Camera* mainCamera(Scene& scene);

template <class T>
struct FieldCodec;

/// A number in a scene file makes the effect present with that intensity.
template <>
struct FieldCodec<EffectSetting> {
    static void read(const nlohmann::json& v, EffectSetting& out, LinkContext&);
    /// The intensity, or null for an effect the profile lacks.
    static nlohmann::json write(const EffectSetting& v) {
        return v.present ? nlohmann::json(v.intensity) : nlohmann::json();
    }
};

}  // namespace golazor
