#pragma once

#include "platform/core/component.h"

namespace golazor {

class Scene;
class SceneObject;

/// A screen object that fingers and the mouse can hold: it remembers which pointer holds it, so
/// that several fingers can steer, press and drag different controls at once.
class UiControl : public Component {
  public:
    /// The pointer holding the control, or kNoPointer.
    int pointer() const { return pointer_; }
    bool held() const { return pointer_ != kNoPointer; }

    static constexpr int kNoPointer = -1000;

    /// A hidden control lets go of its pointer, so nothing stays held behind a closed panel.
    void onDeactivated() override { letGo(); }

    /// False for a control that only shows something (a read-only bar): touches pass it by as
    /// they pass a picture, and keys, pads and the mouse never give it the focus.
    virtual bool takesInput() const { return true; }

  protected:
    friend class UiSystem;
    /// Called when the holding pointer goes away without an up event inside the control.
    virtual void letGo() { pointer_ = kNoPointer; }
    int pointer_ = kNoPointer;
};

/// A control that keys and gamepads can focus: buttons, sliders and text input fields.
class Selectable : public UiControl {
  public:
    /// A control that is not interactable ignores presses and shows greyed out.
    bool interactable = true;
    /// False keeps keys and gamepads from moving the focus onto it (the on-screen game controls).
    bool navigable = true;

    /// True while this is the focused control of its scene.
    bool focused() const { return focused_; }

  private:
    friend void setFocusedControl(SceneObject& object);
    friend void clearFocusedControl(Scene& scene);
    bool focused_ = false;
};

/// A panel ("Gameover/Info", "Paused/Info", a tutorial, the loading panel): while it is shown,
/// no touch, key or pad press reaches a control drawn below it, wherever that control lies on the
/// screen. Controls inside it, and those drawn above it, answer as usual.
class Panel : public Component {};

/// The focused control of the scene, or nullptr: where key and gamepad navigation start.
Selectable* focusedControl(const Scene& scene);
/// Focuses the control on `object` (a button, slider or input field) and unfocuses every other one.
/// Throws LookupError when the object carries no such control.
void setFocusedControl(SceneObject& object);
/// Leaves the scene without a focused control.
void clearFocusedControl(Scene& scene);

}  // namespace golazor
