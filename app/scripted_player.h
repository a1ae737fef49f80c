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

/// True for the names makeScriptedPlayer knows.
bool knownScriptedPlayer(const std::string& name);
/// The scripted player of that name, its random choices seeded by `seed`; nullptr for an unknown name.
std::unique_ptr<ScriptedPlayer> makeScriptedPlayer(const std::string& name, uint32_t seed);

}  // namespace golazor
