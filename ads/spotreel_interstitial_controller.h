#pragma once

#include <memory>
#include <string>

#include "platform/core/controller.h"

namespace golazor {

class Advertisement;
class SpotreelRewardedController;
struct AdError;

/// The interstitial advertisement shown before a restart, on "SpotreelInterstitial"; it also
/// stands in for the rewarded one when none is ready.
class SpotreelInterstitialController : public Controller {
  public:
    /// True once the advertisement has been asked for since the last game over.
    bool inactive = false;

    void onStarted() override;

    /// Drops the current interstitial and loads a new one.
    void RequestInterstitial();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const AdError& error);
    void HandleOnAdOpening();
    void HandleOnAdClosed();
    /// An interstitial that could not be shown counts as closed, so the restart still comes; in
    /// place of a rewarded one it ends the offer without a reward.
    void HandleOnAdFailedToShow(const AdError& error);

    /// The restart control: shows the interstitial, then restarts; at once when none is loaded.
    void ShowAd();
    /// The rewarded offer's stand-in: shows the interstitial, and its close grants the reward.
    void ShowAdFailedReward();
    /// After the interstitial: the reward when it stood in for one, otherwise the restart.
    void Done();

  private:
    SpotreelRewardedController& rewarded() const;

    std::shared_ptr<Advertisement> interstitial;
    std::string scene;
    bool failed_reward = false;
};

}  // namespace golazor
