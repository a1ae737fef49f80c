#pragma once

#include <memory>
#include <string>

#include "platform/core/controller.h"

namespace golazor {

class Advertisement;
struct AdError;

/// The rewarded one-more-life offer on "SpotreelRewarded": one more minute in "Classic", one
/// more heart elsewhere.
class SpotreelRewardedController : public Controller {
  public:
    /// True once the advertisement has been asked for since the last game over.
    bool inactive = false;

    void onStarted() override;

    /// Drops the current rewarded advertisement and loads a new one.
    void CreateAndLoadRewardedAd();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const AdError& error);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward();

    /// The one-more-life control: shows the rewarded advertisement, or an interstitial in its place.
    void ShowAd();
    /// The reward: AddTime(60) of the match clock in "Classic", Revive(1) of the player elsewhere.
    void Done();
    /// The offer taken ends without a reward (closed early, not shown, nothing to show): the music
    /// plays again if it played before. Does nothing unless an offer is waiting for its end.
    void NoReward();

  private:
    std::shared_ptr<Advertisement> rewardedAd;
    std::string scene;
    // A provider that reports the reward of one advertisement twice still grants it once.
    bool reward_granted_ = false;
    // From the offer taken until its reward or its end without one.
    bool offer_pending_ = false;
    bool music_was_playing_ = false;

    // The used offer leaves the game-over panel, and the restart takes the focus.
    void withdrawOffer();
};

}  // namespace golazor
