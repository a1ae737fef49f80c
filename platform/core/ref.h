#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/lookup_error.h"

namespace golazor {

/// Shared between an object and every reference to it; the object clears `alive` when it is
/// deleted (destroyed at the end of a frame, or with its scene).
struct ObjectLife {
    bool alive = true;
};

namespace ref_detail {
std::shared_ptr<ObjectLife> lifeOf(const SceneObject& object);
std::shared_ptr<ObjectLife> lifeOf(const Component& component);
std::shared_ptr<ObjectLife> lifeOf(const Scene& scene);
[[noreturn]] void throwGone();
}  // namespace ref_detail

/// A reference to a scene object, a component (a controller, a label...) or a whole scene that is
/// kept across frames: a designer value, an action binding's target, a pointer a controller looks
/// up once and keeps, the scene a scripted player last saw. Once the target has been deleted the reference
/// reads as empty, so using it fails like a look-up that finds nothing (one log line, the entry point ends)
/// instead of touching freed memory. It converts to a plain pointer for calls that use the target at once.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { *this = target; }
    /// A part of a component that lives as long as the component (a setting of the camera's
    /// profile); empty when `part` is nullptr.
    template <class Owner>
    Ref(T* part, const Owner& owner) : target_(part), life_(part ? ref_detail::lifeOf(owner) : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : target_(other.target_), life_(other.life_) {}

    Ref& operator=(T* target) {
        target_ = target;
        life_ = target ? ref_detail::lifeOf(*target) : nullptr;
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        target_ = nullptr;
        life_.reset();
        return *this;
    }

    /// The target, or nullptr when there is none or it has been deleted.
    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when the reference named a target that has been deleted since.
    bool expired() const { return life_ && !life_->alive; }
    /// Throws LookupError when the target is gone.
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* target = get();
        if (!target) ref_detail::throwGone();
        return *target;
    }

  private:
    template <class U>
    friend class Ref;
    T* target_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace golazor
