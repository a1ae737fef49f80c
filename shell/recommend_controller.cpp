/*
 * Offers two stateless actions, registered by name, that hand over directly to the device and to
 * quitGame.
 */
#include "shell/recommend_controller.h"

#include "platform/core/registry.h"
#include "platform/device/device.h"
#include "shell/menu_controller.h"
#include "shell/share_links.h"

namespace golazor {

GOLAZOR_REGISTER(RecommendController) {
    type.action("ButtonShare", &RecommendController::ButtonShare)
        .action("ButtonExit", &RecommendController::ButtonExit);
}

void RecommendController::ButtonShare() {
    // The message travels inside a web address, so it is escaped, unlike in
    // MenuController::ButtonShare.
    device().openUrl(promotionShareAddress(device().isSpanish(), ShareLinks::configured()));
}

void RecommendController::ButtonExit() {
    quitGame(*this);
}

}  // namespace golazor
