#include "ads/spotreel_rewarded_controller.h"

#include "ads/ad_events.h"
#include "ads/spotreel_interstitial_controller.h"
#include "classic/countdown_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/loop/engine.h"
#include "platform/services/ad_service.h"
#include "platform/ui/ui_control.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(SpotreelRewardedController) {
    type.field("inactive", &SpotreelRewardedController::inactive)
        .action("ShowAd", &SpotreelRewardedController::ShowAd);
}

void SpotreelRewardedController::onStarted() {
    scene = sceneName();
    CreateAndLoadRewardedAd();
}

void SpotreelRewardedController::CreateAndLoadRewardedAd() {
    using Self = SpotreelRewardedController;
    static const AdHandlers<Self> handlers{
        .loaded = {"HandleRewardedAdLoaded", &Self::HandleRewardedAdLoaded},
        .failed_to_load = {"HandleRewardedAdFailedToLoad", &Self::HandleRewardedAdFailedToLoad},
        .opening = {"HandleRewardedAdOpening", &Self::HandleRewardedAdOpening},
        .closed = {"HandleRewardedAdClosed", &Self::HandleRewardedAdClosed},
        .failed_to_show = {"HandleRewardedAdFailedToShow", &Self::HandleRewardedAdFailedToShow},
        .earned_reward = {"HandleUserEarnedReward", &Self::HandleUserEarnedReward},
    };
    // The previous advertisement is dropped here, and with it every event it still had to come.
    rewardedAd = loadAdvertisement(*this, AdKind::Rewarded, GOLAZOR_AD_UNIT_REWARDED, handlers);
    reward_granted_ = false;
}

void SpotreelRewardedController::HandleRewardedAdLoaded() {
    Log::write("HandleRewardedAdLoaded event received");
}

// No new load: the next one comes with the next close or the next scene start.
void SpotreelRewardedController::HandleRewardedAdFailedToLoad(const AdError& error) {
    Log::write("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

void SpotreelRewardedController::HandleRewardedAdOpening() {
    Log::write("HandleRewardedAdOpening event received");
}

void SpotreelRewardedController::HandleRewardedAdFailedToShow(const AdError& error) {
    Log::write("HandleRewardedAdFailedToShow event received with message: " + error.message);
    NoReward();
}

// An earned reward comes before the close, so a close with none granted is one closed early.
void SpotreelRewardedController::HandleRewardedAdClosed() {
    Log::write("HandleRewardedAdClosed event received");
    if (!reward_granted_) NoReward();
    CreateAndLoadRewardedAd();
}

void SpotreelRewardedController::HandleUserEarnedReward() {
    if (reward_granted_) return;
    reward_granted_ = true;
    Done();
}

// The music pauses before anything shows; it plays again with the reward, or as soon as it is
// clear that none will come.
void SpotreelRewardedController::ShowAd() {
    if (inactive) return;
    inactive = true;
    SoundSource& music = find("Music").get<SoundSource>();
    music_was_playing_ = music.isPlaying();
    music.pause();
    offer_pending_ = true;
    withdrawOffer();
    if (rewardedAd && rewardedAd->isLoaded())
        rewardedAd->show();
    else
        find("SpotreelInterstitial").get<SpotreelInterstitialController>().ShowAdFailedReward();
}

// Before the advertisement opens, so that its close gives the focus back to the restart. A scene
// without the panel's controls still shows the advertisement.
void SpotreelRewardedController::withdrawOffer() {
    if (SceneObject* offer = tryFind("OneLife")) offer->child(0).setActive(false);
    if (SceneObject* restart = tryFind("ButtonRestart")) setFocusedControl(*restart);
}

void SpotreelRewardedController::NoReward() {
    if (!offer_pending_) return;
    offer_pending_ = false;
    if (music_was_playing_) find("Music").get<SoundSource>().play();
}

void SpotreelRewardedController::Done() {
    offer_pending_ = false;
    if (scene == "Classic")
        find("CountdownController").get<CountdownController>().AddTime(60);
    else
        find("Player").get<PlayerController>().Revive(1);
}

}  // namespace golazor
