#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The result grid of a Classic match, on "ShareController".
class ShareController : public Controller {};

}  // namespace golazor
