#include "ads/spotreel_interstitial_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(SpotreelInterstitialController) {
    type.field("inactive", &SpotreelInterstitialController::inactive);
}

}  // namespace golazor
