#pragma once

#include "platform/core/controller.h"
#include "platform/render/material.h"

namespace golazor {

/// The full-screen image effect of the main camera: the rendered picture drawn once more through
/// a material's full-screen pass. Other controllers switch it by its enabled flag; while it is
/// off the camera's picture shows unchanged.
class CustomPostProcessing : public Controller {
  public:
    /// The material whose full-screen pass draws the effect ("Tint", "Grayscale", "Posterize",
    /// "Scanlines"). Without one from the scene, the game's slight warm colour grade.
    MaterialRef material;

    CustomPostProcessing();

    /// Draws `source` into `destination` through `material`.
    void onImageRendered(RenderImage& source, RenderImage& destination) override;
};

}  // namespace golazor
