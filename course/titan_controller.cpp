#include "course/titan_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(TitanController) {}

void TitanController::Refill() {}

}  // namespace golazor
