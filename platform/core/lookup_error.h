#pragma once

#include <stdexcept>
#include <string>

namespace golazor {

class Component;

/// Thrown by every look-up that finds nothing (an object, a child, a controller). The engine
/// catches it around each entry point, action and delayed sequence, writes one log line and
/// goes on with the next frame, so the steps before the failed look-up stay done.
class LookupError : public std::runtime_error {
  public:
    explicit LookupError(const std::string& what) : std::runtime_error(what) {}
};

/// Writes the one line of a failed look-up in `entry` of `component`: what was missing and where.
void logLookupFailure(const Component& component, const char* entry, const LookupError& error);

/// Runs `call` as the entry point, action or deferred answer `entry` of `component`: a failed
/// look-up ends it with one log line naming what was missing and where, and the game goes on.
template <class F>
void guard(const Component& component, const char* entry, F&& call) {
    try {
        call();
    } catch (const LookupError& e) {
        logLookupFailure(component, entry, e);
    }
}

}  // namespace golazor
