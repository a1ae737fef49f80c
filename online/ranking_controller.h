#pragma once

#include <climits>
#include <optional>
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
    /// Builds the table from a leaderboard answer: distinct names only, ranked 1, 2, 3...; says
    /// so when the month has no scores, and asks for the player's own place when a full board
    /// does not show them.
    void UpdateRanking(const std::vector<RankingEntry>& response);
    /// The name form's field, at every change: the count of characters against the service's
    /// limit, marked once past it.
    void UsernameChanged(std::string text);
    /// The player's own place on `leaderboardName` (empty: not ranked), in the line under the
    /// table while that board is shown.
    void ShowOwnPlace(const std::string& leaderboardName, const std::optional<RankingPlace>& place);

    /// Characters the service takes in a display name at most.
    static constexpr int kMaxNameLength = 25;
    /// Places a leaderboard request asks for.
    static constexpr size_t kMaxRows = 30;

  private:
    void setHeaders();
    void setSecondHeaders(int rows);
    void placeRow(SceneObject& row, const SceneObject& parent, int index);
    void markModeButton();
    void addRow(int count, const std::string& name, const std::string& value_text);

    // Rows in one column of the table, as the last row placed found it.
    int rows_per_column_ = INT_MAX;
};

/// A leaderboard value as the table shows it: a whole number, or in "Inferno" the negated
/// seconds turned back into a time ("01:35" for -95).
std::string rankingValueText(const std::string& mode, int32_t value);

}  // namespace golazor
