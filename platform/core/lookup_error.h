#pragma once

#include <stdexcept>
#include <string>

namespace golazor {

/// Thrown by every look-up that finds nothing (an object, a child, a controller). The engine
/// catches it around each entry point, action and delayed sequence, writes one log line and
/// goes on with the next frame, so the steps before the failed look-up stay done.
class LookupError : public std::runtime_error {
  public:
    explicit LookupError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace golazor
