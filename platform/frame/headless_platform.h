#pragma once

#include <string>

#include "platform/audio/headless_audio.h"
#include "platform/core/log.h"
#include "platform/device/headless_device.h"
#include "platform/frame/platform_frame.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/ui_system.h"

namespace golazor {

/// The engine on the headless stand-ins of every platform service, with the physics world and the
/// UI plugged in as in the game: what a test, a tool or a benchmark builds in one line. Frames run
/// through runPlatformFrame at a fixed length, so they are the game's frames, the same on every
/// machine.
struct HeadlessPlatform {
    /// `store_path`: where the preference store lives; in memory only by default.
    explicit HeadlessPlatform(EngineConfig config = {}, const std::string& store_path = ":memory:");

    /// Runs one whole frame of `seconds` of real time (usually 1/60), `host` feeding its input first.
    void frame(float seconds, FrameHost& host);
    /// Runs one whole frame with no input but what was set on `input` and `ui` beforehand.
    void frame(float seconds);

    // Opened before the store, whose opening may log what it found.
    Log::Capture log;
    PreferenceStore prefs;
    HeadlessDevice device;
    Input input;
    HeadlessAudio audio;
    UiSystem ui;           // a 1280 x 720 window
    PhysicsWorld physics;  // outlives the engine, which calls it one last time
    Engine engine;
};

}  // namespace golazor
