#include "ads/spotreel_rewarded_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(SpotreelRewardedController) {
    type.field("inactive", &SpotreelRewardedController::inactive);
}

}  // namespace golazor
