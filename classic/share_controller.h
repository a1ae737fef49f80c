#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/controller.h"

namespace golazor {

class Label;
class PlayerController;

/// The result grid of a Classic match, on "ShareController": one symbol per recorded pass, fail
/// and shot, one line per round, shown meanwhile on the progress bar "Progress" and stored at the
/// end of the match as the preference "tweet".
class ShareController : public Controller {
  public:
    /// The grid: the symbols "*", "+", "-", "v" and "x", each closed round ended by "\n".
    std::string text;
    /// The round in progress, counted from 1.
    int rounds = 0;

  private:
    /// Index of the next segment of "Progress" to colour, 0 to 5.
    int pos = 0;
    /// The `PlayerController` of "Player", found at onCreated.
    Ref<PlayerController> player_controller;
    /// The label "TextGoals", found at onCreated.
    Ref<Label> TextGoals;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onStarted() override;

    /// Starts a new match record: empty grid, round 1, an all-red progress bar.
    void Restart();
    /// Records one of "perfect", "pass", "fail", "doublefail", "goal" or "miss"; any other text
    /// records nothing.
    void AddValue(const std::string& value);
    /// Closes the round in progress.
    void AddRound();
    /// Stores "score/rounds\n" and the grid under the string preference "tweet".
    void Save();

  private:
    // The progress bar's segments, addressed by their index among the children of "Progress".
    void colourNext(glm::vec4 colour);
    void colourSegment(int index, glm::vec4 colour) const;
    void resetProgress() const;
    PlayerController& player() const;
};

}  // namespace golazor
