// The look-up rule of the whole-mode tests catches what it should and lets named lines pass.

#include "tests/support/log_check.h"

#include <gtest/gtest-spi.h>

namespace golazor::test {
namespace {

TEST(LogCheckTest, AFailedLookUpFailsTheTestUnlessItIsNamed) {
    const std::vector<std::string> log = {
        "player mode Classic", "'Heart' not found in scene 'Inferno' (in CameraController.onStarted)"};
    // The macro wants exactly one failure, so the line without "not found" must pass.
    EXPECT_NONFATAL_FAILURE(expectNoLookupFailures(log), "'Heart' not found");
    // Naming another look-up excuses nothing.
    EXPECT_NONFATAL_FAILURE(expectNoLookupFailures(log, {"'Music'"}), "unexpected failed look-up");
    // Run outside the macro, so any failure here would fail this test itself.
    expectNoLookupFailures(log, {"'Heart'"});
}

TEST(LogCheckTest, AnEmptyKeptReferenceFailsLikeALookUp) {
    const std::vector<std::string> log = {
        "PlayerController.anim is not set, or what it named was destroyed, on 'Player' (in "
        "PlayerController.Jump on 'Player')"};
    // No "not found" here: only the second phrase, about kept references, catches this line.
    EXPECT_NONFATAL_FAILURE(expectNoLookupFailures(log), "PlayerController.anim is not set");
    expectNoLookupFailures(log, {"PlayerController.anim"});
}

}  // namespace
}  // namespace golazor::test
