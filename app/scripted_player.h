#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace golazor {

class Input;
class Scene;

/// A scripted player that takes the controls of a mode: "classic", "endless" or "inferno".
class ScriptedPlayer {
  public:
    virtual ~ScriptedPlayer() = default;
    /// Sets this frame's inputs; call before the frame runs. `frame_time` in real seconds.
    virtual void step(Scene& scene, Input& input, float frame_time) = 0;
};

/// What the scripted players share: a push on an axis towards a target, `v` clamped to -1..1.
float axisPush(float v);
/// Presses the on-screen button at `path`, as a touch on it would; false when it is not on screen.
bool pressButton(Scene& scene, const char* path);

/// True for the names makeScriptedPlayer knows.
bool knownScriptedPlayer(const std::string& name);
/// The scripted player of that name, its random choices seeded by `seed`; nullptr for an unknown name.
/// With `again`, a match, run or fight over is followed by another (the restart, past any
/// advertisement), for runs of many in a row.
std::unique_ptr<ScriptedPlayer> makeScriptedPlayer(const std::string& name, uint32_t seed,
                                                   bool again = false);

}  // namespace golazor
