#pragma once

#include <string>
#include <vector>

#include "platform/core/controller.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/services/ranking_service.h"

namespace golazor {

class CloudrankController;

/// The "Ranking" screen on "RankingController": the monthly leaderboard of one mode as a table of
/// at most 30 rows, the player-name form, and the mode buttons (from the menu) or the game buttons
/// (after a run). The service calls go through the CloudrankController.
class RankingController : public Controller {
  public:
    /// One table row; its first three text labels in tree order are rank, name and value.
    TemplateRef rowTemplate;
    /// The parent of the table rows.
    Ref<SceneObject> rowsParent;
    /// The mode whose leaderboard is shown.
    std::string mode;
    Ref<CloudrankController> cloudrank_controller;

    /// Picks the mode and shows the loading panel or the name form.
    void onStarted() override;

    /// The name form's send control: sends the typed name, or only plays the error sound when
    /// nothing was typed.
    void SetUsername();
    /// A mode button: the click sound, then that mode's leaderboard.
    void ButtonRanking(std::string mode_value);
    /// Shows the table and asks for the leaderboard of `mode_value` (empty: the current mode).
    void LoadRanking(std::string mode_value);
    /// Builds the table from a leaderboard answer: distinct names only, ranked 1, 2, 3...
    void UpdateRanking(const std::vector<RankingEntry>& response);

  private:
    void setHeaders();
    void markModeButton();
    void addRow(int count, const std::string& name, const std::string& value_text);
};

/// A leaderboard value as the table shows it: a whole number, or in "Inferno" the negated
/// seconds turned back into a time ("01:35" for -95).
std::string rankingValueText(const std::string& mode, int32_t value);

}  // namespace golazor
