#pragma once

#include <string>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class PlayerController;

/// One in every scene: sets the frame rate at start, shows the scene's labels and panels, loads
/// other scenes and pauses the run.
class MenuController : public Controller {
  public:
    /// True while the game is paused.
    bool paused = false;
    /// Name of the active scene, taken at onCreated.
    std::string mode;
    /// The controller of "Player" in playing scenes; empty elsewhere.
    PlayerController* player_controller = nullptr;
    /// True while the share panel is open.
    bool toggleRanking = false;

    void onCreated() override;
    void onStarted() override;
    void onFrame() override;

    /// Shows the loading panel with "Cargando" or "Loading".
    void ShowLoading();
    /// Shows the loading panel, sets the time scale to 1 and loads the scene `name`.
    void SelectScene(const std::string& name);
    /// Pauses or resumes the run.
    void TogglePause();
    // The settings buttons of "Config": 0 selects off (or MIN), 1 on (or MAX).
    void ButtonRTX(int value);
    void ButtonCensured(int value);
    void ButtonFixed(int value);
    void ButtonSensitivity(int value);

  private:
    void showSetting(const std::string& prefix, const char* on_word, const char* off_word, const char* key,
                     int value);
    PlayerController& player() const;
    void pause();
    void resume();
    Sequence CountdownActive();
};

}  // namespace golazor
