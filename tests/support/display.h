#pragma once

// How picture tests reach a display for the real renderer.

#include <cstdlib>
#include <string>

namespace golazor::test {

/// What to put before a command so it draws on a display: "" when DISPLAY is set, an xvfb-run
/// of its own otherwise, and "-" when neither is possible (the test then skips).
inline std::string displayPrefix() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return "";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        return "xvfb-run -a -s '-screen 0 1280x720x24' ";
    return "-";
}

}  // namespace golazor::test
