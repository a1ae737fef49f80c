#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// Varies a group of enemies from pass to pass: every member under its child "Items" comes
/// back, then one or two of members 1 to 3 stay away. Member 0 and those from 4 on always come.
class EnemyEndlessController : public Controller {
  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;

    /// Shows every member, then hides the draw's share of them.
    void Restart();
};

}  // namespace golazor
