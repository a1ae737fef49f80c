#include "classic/share_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(ShareController) {}

}  // namespace golazor
