#include "ads/spotreel_interstitial_controller.h"

#include "ads/ad_events.h"
#include "ads/spotreel_rewarded_controller.h"
#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"
#include "platform/services/ad_service.h"
#include "shell/menu_controller.h"

namespace golazor {

GOLAZOR_REGISTER(SpotreelInterstitialController) {
    type.field("inactive", &SpotreelInterstitialController::inactive)
        .action("ShowAd", &SpotreelInterstitialController::ShowAd);
}

void SpotreelInterstitialController::onStarted() {
    scene = sceneName();
    AdService* service = engine().ads();
    if (!service) {
        Log::write("No advertising service: the restart comes without an advertisement");
        return;
    }
    // Nothing waits for the service to be ready: a load before it is simply answered later.
    service->initialize([] {});
    RequestInterstitial();
}

void SpotreelInterstitialController::RequestInterstitial() {
    using Self = SpotreelInterstitialController;
    static const AdHandlers<Self> handlers{
        .loaded = {"HandleOnAdLoaded", &Self::HandleOnAdLoaded},
        .failed_to_load = {"HandleOnAdFailedToLoad", &Self::HandleOnAdFailedToLoad},
        .opening = {"HandleOnAdOpening", &Self::HandleOnAdOpening},
        .closed = {"HandleOnAdClosed", &Self::HandleOnAdClosed},
        .failed_to_show = {"HandleOnAdFailedToShow", &Self::HandleOnAdFailedToShow},
        .earned_reward = {},
    };
    // The previous interstitial is dropped here, and with it every event it still had to come.
    interstitial = loadAdvertisement(*this, AdKind::Interstitial, GOLAZOR_AD_UNIT_INTERSTITIAL, handlers);
}

void SpotreelInterstitialController::HandleOnAdLoaded() {
    Log::write("HandleAdLoaded event received");
}

// One is always being fetched: a failure asks again at once, without limit.
void SpotreelInterstitialController::HandleOnAdFailedToLoad(const AdError& error) {
    Log::write("InterstitialFailedToReceiveAd event received with message: " + error.message);
    RequestInterstitial();
}

void SpotreelInterstitialController::HandleOnAdOpening() {
    Log::write("HandleAdOpening event received");
}

void SpotreelInterstitialController::HandleOnAdClosed() {
    Log::write("HandleAdClosed event received");
    RequestInterstitial();
    Done();
}

// Without this the restart control, already used for this game over, would do nothing more. A
// stand-in for the rewarded offer that was never seen earns nothing.
void SpotreelInterstitialController::HandleOnAdFailedToShow(const AdError& error) {
    Log::write("HandleAdFailedToShow event received with message: " + error.message);
    RequestInterstitial();
    if (failed_reward)
        rewarded().NoReward();
    else
        Done();
}

void SpotreelInterstitialController::ShowAd() {
    if (inactive) return;
    failed_reward = false;
    inactive = true;
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        Done();
}

// With nothing loaded the rewarded offer ends without a reward, used until the next game over.
void SpotreelInterstitialController::ShowAdFailedReward() {
    failed_reward = true;
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        rewarded().NoReward();
}

SpotreelRewardedController& SpotreelInterstitialController::rewarded() const {
    return find("SpotreelRewarded").get<SpotreelRewardedController>();
}

void SpotreelInterstitialController::Done() {
    if (failed_reward)
        rewarded().Done();
    else
        find("MenuController").get<MenuController>().RestartGame();
}

}  // namespace golazor
