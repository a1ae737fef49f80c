/*
 * Eases a slider towards a target by a share of the remaining gap per physics step, so it slows as
 * it gets closer.
 */
#include "course/slider_classic_controller.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"
#include "platform/ui/slider.h"

namespace golazor {

GOLAZOR_REGISTER(SliderClassicController) {
    type.field("speed", &SliderClassicController::speed).field("value", &SliderClassicController::value);
}

void SliderClassicController::onStarted() {
    slider = &object().get<Slider>();
}

void SliderClassicController::onPhysicsStep() {
    Slider& bar = use(slider, "slider");
    if (value == 0.0f) bar.setValue(0.0f);
    if (bar.value != value) {
        // At speed 5 and a step of 0.02 s the share is 0.1, so a bar at 0.5 with target 1 moves to
        // 0.55. The upper limit of 1 keeps a long step from overshooting the target.
        const float share = std::clamp(time().deltaTime() * speed, 0.0f, 1.0f);
        bar.setValue(bar.value + (value - bar.value) * share);
    }
}

}  // namespace golazor
