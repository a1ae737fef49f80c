#include "shell/custom_post_processing.h"

#include "platform/core/registry.h"
#include "platform/render/render_image.h"

namespace golazor {

GOLAZOR_REGISTER(CustomPostProcessing) {
    type.field("material", &CustomPostProcessing::material);
}

// A touch of warm afternoon light over the whole picture: a plain multiply, which the renderer
// folds into its last pass so it costs next to nothing.
CustomPostProcessing::CustomPostProcessing() {
    material.setDesc({{"shader", "Tint"}, {"color", {1.03f, 1.0f, 0.95f}}});
}

void CustomPostProcessing::onImageRendered(RenderImage& source, RenderImage& destination) {
    blit(source, destination, material.resolve(scene()).get());
}

}  // namespace golazor
