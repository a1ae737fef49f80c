#pragma once

// What the headless runner writes down at a dump: everything a bug report needs to see of the
// running game, in a stable order.

#include <nlohmann/json.hpp>

namespace golazor {

class Engine;
class HeadlessAudio;
class HeadlessDevice;
class SceneObject;

/// The state of the game now: the scene's objects in tree order with their world and local
/// transforms, widgets, sound sources and every controller's designer values; the focused
/// control; the main camera's post-processing; the sounds started and stopped, the vibrations,
/// opened addresses and shared texts since the last dump; the time, the language and the whole
/// preference store. Hands out what `audio` and `device` recorded since the last call.
nlohmann::json dumpScene(Engine& engine, HeadlessAudio& audio, HeadlessDevice& device);

/// Each controller of `o` with its designer values, by field name, as a scene file would write
/// them: [{"type", "enabled", "values"}].
nlohmann::json controllersJson(const SceneObject& o);

}  // namespace golazor
