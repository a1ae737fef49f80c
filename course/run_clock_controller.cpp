/*
 * Writes the run timer as text into a label at start and again in each late frame, until a stop
 * flag freezes the text.
 */
#include "course/run_clock_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/ui/label.h"
#include "shell/game_controller.h"
#include "shell/stats_controller.h"

namespace golazor {

GOLAZOR_REGISTER(RunClockController) {
    type.action("Stop", &RunClockController::Stop);
}

void RunClockController::onStarted() {
    label_ = &object().get<Label>();
    timer_ = &find("GameController").get<GameController>();
    show();
}

void RunClockController::onLateFrame() {
    if (!stopped_) show();
}

void RunClockController::Stop() {
    // A repeated call must not refresh the held time, since the timer may have moved on.
    if (stopped_) return;
    // Has to come before the flag, so the held text is the timer's value at this call and not the
    // last late frame's.
    show();
    stopped_ = true;
}

void RunClockController::show() {
    use(label_, "label").text = statsTimeText(use(timer_, "GameController").timer);
}

}  // namespace golazor
