#pragma once

// The rule of every whole-mode and whole-program test: a look-up that fails in a start-up entry
// point breaks a mode silently, with a "not found" line in the log as its only trace.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace golazor::test {

/// Fails the test once for every failed look-up in `log` (a "not found" line, or an empty kept
/// reference) that contains none of `expected` (the names of the look-ups the test means to fail).
inline void expectNoLookupFailures(const std::vector<std::string>& log,
                                   const std::vector<std::string_view>& expected = {}) {
    for (const std::string& line : log) {
        // A kept reference that is empty or gone fails like a look-up, in words of its own.
        const bool failed = line.find("not found") != std::string::npos ||
                            line.find("is not set, or what it named was destroyed") != std::string::npos;
        if (!failed) continue;
        bool named = false;
        for (std::string_view name : expected) named = named || line.find(name) != std::string::npos;
        EXPECT_TRUE(named) << "unexpected failed look-up: " << line;
    }
}

}  // namespace golazor::test
