#pragma once

#include <string>
#include <vector>

#include "platform/core/controller.h"

namespace golazor {

/// Fills the two-column table of the "Stats" scene from the statistics the last run stored, and
/// removes the button that does not apply to that mode; the first button left has the focus.
class StatsController : public Controller {
  public:
    /// Writes "TextLabels" and "TextValues" once, in the device's language at that moment.
    void onStarted() override;

  private:
    std::vector<SceneObject*> keptButtons();
    void centreButtons(const std::vector<SceneObject*>& kept);
};

/// The run time as the stats screen shows it, from `seconds` of run time: minutes and seconds in
/// the clock format, the seconds rounded half to even and a rounded 60 carried into the minutes
/// (59.6 -> "01:00", 2.5 -> "00:02").
std::string statsTimeText(float seconds);

}  // namespace golazor
