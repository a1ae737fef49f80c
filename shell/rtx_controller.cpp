#include "shell/rtx_controller.h"

#include "platform/core/registry.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/renderers.h"

namespace golazor {

GOLAZOR_REGISTER(RTXController) {}

void RTXController::onStarted() {
    if (prefs().getInt("RTX") != 1) return;
    // material() makes the renderer's own copy first, so the shared material stays as it was.
    object().get<MeshRenderer>().material().shader = "Standard";
}

}  // namespace golazor
