#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The full-screen image effect of the main camera; other controllers switch it by its enabled flag.
class CustomPostProcessing : public Controller {};

}  // namespace golazor
