#pragma once

#include "platform/core/controller.h"

namespace golazor {

class Label;

/// The match clock of a Classic match, on "CountdownController": counts the stored match length
/// down in physics steps, shows it in "TextTime" and ends the match when the time is up.
class CountdownController : public Controller {
  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onPhysicsStep() override;

    /// Gives the match `value` more seconds and reopens it; 60 is the rewarded advertisement's
    /// extra minute.
    void AddTime(int value);

  private:
    /// The label "TextTime", found at onStarted.
    Ref<Label> TextTime;
    /// Match time left, seconds of scaled time.
    float seconds = 0.0f;
    /// The end of the match is still to come; false once it has ended, true again after AddTime.
    bool active = true;

    // The steps of the clock and of the end of the match.
    void showTimeLeft();
    void EndMatch();
    void openGameover();
    void writeResult();
    void focusGameoverButton();
    Label& timeLabel() const;
};

}  // namespace golazor
