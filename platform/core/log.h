#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace golazor {

/// The engine's log: plain lines, no levels. Lines go to standard error and to every
/// capture that is open, so tests and the headless runner can read what was written.
class Log {
  public:
    /// Writes one line. Safe to call before any engine exists.
    static void write(std::string_view line);

    /// Every line written while a capture lives is appended to it.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<std::string>& lines() const { return lines_; }
        /// True when some line written so far contains `text`.
        bool contains(std::string_view text) const;
        void clear() { lines_.clear(); }

      private:
        friend class Log;
        std::vector<std::string> lines_;
    };

    /// Standard error output is on by default; the runner and tests may turn it off.
    static void setEchoToStderr(bool on);
};

}  // namespace golazor
