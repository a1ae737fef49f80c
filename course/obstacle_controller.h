#pragma once

#include <span>

#include "platform/core/controller.h"

namespace golazor {

class KMController;
class PlayerController;

/// The Endless section picker on "Obstacles". Its children are the hand-built course sections,
/// addressed by index; exactly one of them is active at a time. Each pick counts one section (the
/// run's score, shown as kilometres) and makes the course a little faster.
class ObstacleController : public Controller {
  public:
    /// Sections started in this run; the picker adds 1 before each pick, and `Restart` sets -1 so
    /// that the next pick is number 0.
    int total_in_row = 0;
    /// Current speed factor of the course, read every frame by the section movers and the texture
    /// scrollers. The speed dash sets it to 2.5 for a moment.
    float multiplier = 1.0f;
    /// Base speed factor: grows by 0.005 with every section and is copied into `multiplier` at
    /// each pick and when a speed dash ends.
    float multiplier_aux = 1.0f;

    void onStarted() override;

    /// Picks and activates the next section. Called once at start and by each section after its pass.
    void Reload();
    /// A new run from the section now under way: no sections counted, both speed factors 1 and
    /// the player's score 0. The section keeps running; its pass makes pick number 0.
    void Restart();
    /// Adds 1 to `total_in_row`.
    void Sum();
    /// One entry of `list`, each position equally likely; `list` must not be empty.
    int RandomListValue(std::span<const int> list);
    /// The sections a random pick may choose from now, by the player's power-up and the distance
    /// counter's round; an index listed twice is twice as likely.
    std::span<const int> CandidateList() const;

  private:
    /// Index of the section picked last, the fixed ones included.
    int rand_old = 0;
    /// Every this many sections comes the bonus section, the last child.
    int bonus_total = 4;
    Ref<PlayerController> player;
    Ref<KMController> km_controller;

    /// The fixed section of pick number `total_in_row`, or -1 when the pick is random.
    int fixedSection() const;
};

}  // namespace golazor
