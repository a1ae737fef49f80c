#pragma once

#include <string_view>

namespace golazor {

class Controller;
class Device;
class Engine;
class Input;
class PreferenceStore;
class Random;
class Scene;
class SceneObject;
class Time;

/// What the scene tree asks of the frame loop that runs it: the clocks and services its controllers
/// reach, the templates it copies and the end of a controller's delayed sequences. The Engine is
/// the one host; the interface lets the tree sit below the loop without knowing it.
class SceneHost {
  public:
    /// The engine as the game's controllers see it (`Component::engine()`).
    virtual Engine& engine() = 0;
    virtual Time& time() = 0;
    virtual Random& random() = 0;
    virtual PreferenceStore& prefs() = 0;
    virtual Device& device() = 0;
    virtual Input& input() = 0;
    /// Builds a copy of the named template under `parent` in `scene`, activation left to the scene.
    /// Throws LoadError when the template is missing or broken.
    virtual SceneObject& instantiate(Scene& scene, std::string_view template_name, SceneObject* parent) = 0;
    /// Ends every delayed sequence of `controller`, also one running right now.
    virtual void endSequencesOf(Controller& controller) = 0;

  protected:
    ~SceneHost() = default;
};

}  // namespace golazor
