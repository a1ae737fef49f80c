#pragma once

// A real engine with the headless stand-ins of the platform services, for tests that load
// small scenes given in memory and step the program's whole frames (the UI's update included, as
// in the game) at a fixed frame time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/scene.h"
#include "platform/data/scene_library.h"
#include "platform/frame/headless_platform.h"

namespace golazor::test {

/// One frame of a 60 frames per second run, in seconds of real time.
inline constexpr float kFrame = 1.0f / 60.0f;

class EngineHarness : public HeadlessPlatform {
  public:
    explicit EngineHarness(EngineConfig config = {}) : HeadlessPlatform(std::move(config)) {}

    /// Adds `scene` under `name` and loads it as the first scene; the test fails when it does not load.
    Scene& start(const std::string& name, nlohmann::json scene) {
        engine.library().addScene(name, std::move(scene));
        EXPECT_TRUE(engine.start(name)) << "scene '" << name << "' did not load";
        return *engine.scene();
    }

    /// Runs `count` whole frames of `seconds` real time each.
    void frames(int count, float seconds = kFrame) {
        for (int i = 0; i < count; ++i) frame(seconds);
    }

    Scene& scene() { return *engine.scene(); }

    /// The lines logged so far that contain `text`.
    std::vector<std::string> logLines(std::string_view text) const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }
};

/// A scene file of the given top-level objects.
inline nlohmann::json sceneOf(nlohmann::json objects) {
    return nlohmann::json{{"objects", std::move(objects)}};
}

}  // namespace golazor::test
