#pragma once

#include <string>

namespace golazor {

class Engine;
class Scene;
class SceneObject;

/// Anything attached to a scene object: renderers, colliders, labels, sound sources and the
/// game's controllers. A component lives exactly as long as its object.
class Component {
  public:
    virtual ~Component() = default;

    /// The object this component is attached to; valid for the component's whole life.
    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;

    /// The registered type name ("Label", "MenuController"), or "" for unregistered types.
    const std::string& typeName() const;

    /// A disabled component gets no entry points; its object stays as it is.
    bool enabled = true;

    /// Called once the component is attached and the scene it belongs to is known.
    virtual void onAttached() {}
    /// Called when the object becomes active with all its ancestors (also the first time).
    virtual void onActivated() {}
    /// Called when the object stops being active in the hierarchy.
    virtual void onDeactivated() {}
    /// Called just before the component is deleted with its object or its scene.
    virtual void onDestroyed() {}

  private:
    friend class SceneObject;
    SceneObject* object_ = nullptr;
};

}  // namespace golazor
