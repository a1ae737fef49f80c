#pragma once

// The engine harness with a few short-hands for tests that play the real scene files.

#include <string>

#include "ads/house_ad_panel.h"
#include "platform/ui/label.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {

struct TestEngine : EngineHarness {
    /// The real scenes show the house advertisements, as the game does.
    TestEngine() { engine.setAds(&ads); }

    /// Runs `n` frames of 1/60 s of real time.
    void frames(int n = 1) { EngineHarness::frames(n); }
    /// Presses a key for exactly one frame.
    void tap(Key key) {
        input.setKey(key, true);
        frames();
        input.setKey(key, false);
    }
    /// The text of the label at `path`, active or not.
    std::string label(const std::string& path) { return scene().tryFindAny(path)->get<Label>().text; }
    /// True when the path is found by the game's own look-up (active with all its ancestors).
    bool shown(const std::string& path) { return scene().tryFind(path) != nullptr; }

    HouseAdPanels house_ad_screen{engine};
    HouseAds ads{engine, house_ad_screen};
};

}  // namespace golazor::test
