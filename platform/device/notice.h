#pragma once

#include <string>

namespace golazor {

/// A short message drawn over every scene for a few seconds ("Copied to the clipboard"); a new one
/// replaces the old. Shared by the whole program, since it outlives scene changes.
class Notice {
  public:
    /// Shows `text` for `seconds` of real time from now.
    static void show(std::string text, float seconds = 2.5f);
    /// The text on screen now, or "" when none.
    static std::string current();
    /// Takes the notice off the screen.
    static void clear();
};

}  // namespace golazor
