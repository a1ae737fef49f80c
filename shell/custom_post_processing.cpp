#include "shell/custom_post_processing.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(CustomPostProcessing) {}

}  // namespace golazor
