#pragma once

#include <optional>
#include <string>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class PlayerController;

/// One in every scene: sets the frame rate at start, shows the scene's labels and panels, loads
/// other scenes, pauses the run, keeps the settings and hands share texts and links to the device.
class MenuController : public Controller {
  public:
    /// True while the game is paused.
    bool paused = false;
    /// Name of the active scene, taken at onCreated.
    std::string mode;
    /// The controller of "Player" in playing scenes; empty elsewhere.
    Ref<PlayerController> player_controller;
    /// True while the share panel is open.
    bool toggleRanking = false;

    void onCreated() override;
    void onStarted() override;
    void onFrame() override;

    /// Shows the loading panel with "Cargando" or "Loading".
    void ShowLoading();
    /// Shows the loading panel, sets the time scale to 1 and loads the scene `name`.
    void SelectScene(const std::string& name);
    /// Pauses or resumes the run; refused while the game-over panel or the tutorial shows.
    void TogglePause();
    /// Shows the on-screen controls, with the joystick the stored "FixedJoystick" chooses.
    void ShowControls();
    /// Hides the on-screen controls and tints the pause button yellow.
    void HideControls();
    /// Sets the time scale to 1 and loads the mode last played (stored "Mode") behind the loading panel.
    void TryAgain();
    /// Loads "Stats" as it is: no loading panel, time scale unchanged.
    void Stats();
    /// Stores a four-minute match and loads "Classic" at time scale 1.
    void LoadClassic();
    /// Loads "Ranking", telling it whether it was opened from "Menu".
    void LoadRanking();
    /// A new run: a new four-minute match in "Classic", the mode last played from "Stats" and
    /// "Ranking", and in place with three hearts in "Endless" and "Inferno".
    void RestartGame();
    // The settings buttons of "Config": 0 selects off (or MIN), 1 on (or MAX).
    void ButtonRTX(int value);
    void ButtonCensured(int value);
    void ButtonFixed(int value);
    void ButtonSensitivity(int value);
    /// Opens (true) or closes (false) the share panel "Share".
    void ToggleShare(bool value);
    /// Closes the share panel when it is open; quits the application otherwise.
    void ButtonExitHome();
    /// Sets the time scale to 1 and quits the application at the end of this frame.
    void ButtonExit();

    /// Opens the social network's web share page with the stored result grid of the last match.
    void ShareResult();
    /// Hands the promotion message, as plain text, to the device's share sheet.
    void ButtonShare();
    /// Opens the game's page in the app store.
    void ButtonRate();
    /// Opens the maker's page in the app store.
    void ButtonMoreGames();
    /// Opens the maker's social network profile.
    void ButtonFollow();

    /// Marks the chosen button of a settings row ("✸ON✸" on `prefix` + `value`) and stores `value`
    /// under `key`; a value other than 0 or 1 names no button and stores nothing.
    void showSetting(const std::string& prefix, const char* on_word, const char* off_word, const char* key,
                     int value);
    /// Marks the button of `value` in a settings row, storing nothing.
    void markSetting(const std::string& prefix, const char* on_word, const char* off_word, int value);

  private:
    /// Loads `name` behind the loading panel, which comes down again when the load fails.
    void loadBehindPanel(const std::string& name);
    PlayerController& player() const;
    void pause();
    void resume();
    /// The mode's own sound loop at its volume while the run goes on (`running`), or silent.
    void setModeLoopVolume(bool running) const;
    Sequence CountdownActive();

    /// The scene this controller asked for behind the loading panel, while its load is under way.
    std::optional<std::string> loading_;
};

/// Ends the application at the end of this frame, with a line in the log.
void quitGame(const Controller& by);

}  // namespace golazor
