#include "course/slider_classic_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(SliderClassicController) {
    type.field("value", &SliderClassicController::value);
}

}  // namespace golazor
