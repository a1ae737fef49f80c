#pragma once

#include <string>

#include "platform/core/controller.h"

namespace golazor {

class MenuController;
class PlayerController;

/// The tutorial of a playing scene, on the object "TutorialController", which is also the holder
/// of its panel: child 0 "Info", with the pages under "Info/Steps" and the previous, next
/// ("ButtonNext") and done ("ButtonDone") controls under "Info/Buttons". Shown by itself the first
/// time a mode is played, and again from the pause panel's help control. While it shows, the game
/// stands still (time scale 0) and pausing is refused.
class TutorialController : public Controller {
  public:
    /// Number of pages: the children of "Info/Steps", counted at each showing; 0 before the first.
    int total = 0;
    /// Index of the page shown, from 0.
    int current = 0;

    /// Shows the tutorial on the first start of the mode; otherwise closes it, which starts the run.
    void onStarted() override;

    /// Shows the tutorial at its first page and freezes the game; over the pause panel when paused.
    void Show(bool play_sound);
    /// Hides the tutorial: back to the pause panel when paused, else the run goes on and the mode's
    /// tutorial is marked as seen.
    void Close(bool play_sound);
    /// Turns to the next page, if there is one.
    void Next();
    /// Turns to the previous page, if there is one.
    void Previous();
    /// Shows page `current` alone, with the controls that fit it.
    void ShowPage();

  private:
    std::string markKey() const;
    MenuController& menu() const;
    PlayerController& player() const;
    SceneObject& pages() const;
    SceneObject& buttons() const;
    void playClick() const;
};

/// A label that speaks the device's language: each time its object shows, it writes the Spanish
/// text when the system language is Spanish and the English one otherwise into the Label beside it.
/// On a device without a touch screen the texts that name the keys take their place, where given.
class TutorialText : public Controller {
  public:
    std::string spanish;
    std::string english;
    /// The texts for keys and pads; "" keeps the touch texts.
    std::string spanish_keys;
    std::string english_keys;

    void onActivated() override;
};

}  // namespace golazor
