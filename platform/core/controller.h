#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace golazor {

class Collider;
class RenderImage;
class PreferenceStore;
class Device;
class Input;
class Random;
class Time;

/// The base of every game controller: the whole boundary between the engine and the game.
/// The frame loop calls these entry points; a controller implements those it needs.
class Controller : public Component {
  public:
    /// Once, when the object first becomes active (while the scene loads for objects active in the file).
    virtual void onCreated() {}
    /// Once, after every onCreated of the load, just before the first onPhysicsStep, onFrame or
    /// onLateFrame (for a controller made during onFrame, that is the onLateFrame of that frame).
    virtual void onStarted() {}
    /// Once per fixed physics step of scaled time; the frame time is the fixed step inside it.
    virtual void onPhysicsStep() {}
    /// After a physics step in which `other` began overlapping one of this object's triggers (or the
    /// reverse).
    virtual void onTriggerEntered(Collider& other) { (void)other; }
    /// After a physics step in which `other` stopped overlapping.
    virtual void onTriggerExited(Collider& other) { (void)other; }
    /// Once per rendered frame, also while the time scale is 0.
    virtual void onFrame() {}
    /// Once per rendered frame, after every onFrame and after delayed sequences resumed.
    virtual void onLateFrame() {}
    /// On a camera's object, after the scene is rendered into `source`; write the final image into
    /// `destination`.
    virtual void onImageRendered(RenderImage& source, RenderImage& destination) {
        (void)source;
        (void)destination;
    }

    // Short-hands for what controllers use all the time.

    /// Finds an active object by name or slash path; throws LookupError when there is none.
    SceneObject& find(std::string_view path) const;
    /// The same, but returns nullptr when there is none (for the look-ups the game tests).
    SceneObject* tryFind(std::string_view path) const;
    Time& time() const;
    PreferenceStore& prefs() const;
    Device& device() const;
    Input& input() const;
    Random& random() const;
    /// The active scene's name.
    const std::string& sceneName() const;
    /// A reference the scene left empty fails like a look-up that finds nothing: throws
    /// LookupError naming this controller and `field`.
    template <class T>
    T& use(T* reference, const char* field) const {
        if (!reference) missingReference(field);
        return *reference;
    }
    /// The same for a kept reference, which also fails once its target has been destroyed.
    template <class T>
    T& use(const Ref<T>& reference, const char* field) const {
        return use(reference.get(), field);
    }

  private:
    [[noreturn]] void missingReference(const char* field) const;

    friend class Engine;
    friend class Scene;
    friend class Sequence;
    friend class SequenceScheduler;
    bool created_ = false;
    bool started_ = false;
    // Raised each time the object's sequences are ended, so a sequence that is running at that
    // moment knows, at its next wait, that it must end too.
    uint32_t sequence_epoch_ = 0;
    int live_sequences_ = 0;
};

}  // namespace golazor
