#pragma once

// An engine on headless services, for tests that play real scene files or small fixtures.

#include <string>

#include "platform/audio/headless_audio.h"
#include "platform/core/scene.h"
#include "platform/device/headless_device.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/label.h"

namespace golazor::testing {

struct TestEngine {
    PreferenceStore prefs{":memory:"};
    HeadlessDevice device;
    Input input;
    HeadlessAudio audio;
    Log::Capture log;
    Engine engine{Platform{prefs, device, input, audio}};

    Scene& scene() { return *engine.scene(); }
    /// Runs `n` frames of 1/60 s of real time.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            input.advance(1.0f / 60.0f);
            engine.frame(1.0f / 60.0f);
        }
    }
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
};

}  // namespace golazor::testing
