/*
 * Chains full-screen passes over a camera's picture: each running controller reads the newest
 * written image, and blit's record in the destination decides whether the chain advances.
 */
#include "platform/render/render_image.h"

#include "platform/core/scene.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"

namespace golazor {

void blit(const RenderImage& source, RenderImage& destination, const Material* material) {
    if (destination.sink_) destination.sink_->drawPass(source, destination, material);
    destination.written_ = true;
    destination.written_from_ = source.id();
    destination.written_through_ = material;
}

uint32_t runImagePasses(Camera& camera, RenderImage& first, RenderImage& spare_a, RenderImage& spare_b) {
    RenderImage* source = &first;
    RenderImage* spares[2] = {&spare_a, &spare_b};
    int next = 0;
    for (const auto& component : camera.object().components()) {
        auto* controller = dynamic_cast<Controller*>(component.get());
        if (!controller || !Scene::runs(*controller)) continue;
        // A mark left from an earlier pass would make a controller that draws nothing count as
        // having written.
        spares[next]->clearWritten();
        auto call = [&] { controller->onImageRendered(*source, *spares[next]); };
        if (camera.scene().hasEngine())
            guard(*controller, "onImageRendered", call);
        else
            call();
        if (spares[next]->written()) {
            source = spares[next];
            // Swapping keeps target and source apart: after a write to spare_a, the next pass
            // reads it and targets spare_b.
            next = 1 - next;
        }
    }
    return source->id();
}

}  // namespace golazor
