/*
 * Wires the engine to the headless services and runs frames, each on its own fixed clock, so
 * lengths may differ between calls without time carrying over.
 */
#include "platform/frame/headless_platform.h"

#include <utility>

namespace golazor {

HeadlessPlatform::HeadlessPlatform(EngineConfig config, const std::string& store_path)
    : prefs(store_path), engine(Platform{prefs, device, input, audio}, std::move(config)) {
    engine.setPhysics(&physics);
}

void HeadlessPlatform::frame(float seconds, FrameHost& host) {
    FrameClock clock(seconds);
    runPlatformFrame(engine, ui, clock, host);
}

void HeadlessPlatform::frame(float seconds) {
    FrameHost nothing;
    frame(seconds, nothing);
}

}  // namespace golazor
