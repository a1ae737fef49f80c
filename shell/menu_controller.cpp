#include "shell/menu_controller.h"

#include "course/obstacle_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "player/player_controller.h"
#include "shell/modes.h"
#include "shell/panels.h"
#include "shell/share_links.h"
#include "shell/tutorial_controller.h"

namespace golazor {

GOLAZOR_REGISTER(MenuController) {
    type.field("paused", &MenuController::paused)
        .action("ShowLoading", &MenuController::ShowLoading)
        .action("SelectScene", &MenuController::SelectScene)
        .action("TogglePause", &MenuController::TogglePause)
        .action("ShowControls", &MenuController::ShowControls)
        .action("HideControls", &MenuController::HideControls)
        .action("TryAgain", &MenuController::TryAgain)
        .action("Stats", &MenuController::Stats)
        .action("LoadClassic", &MenuController::LoadClassic)
        .action("LoadRanking", &MenuController::LoadRanking)
        .action("RestartGame", &MenuController::RestartGame)
        .action("ButtonRTX", &MenuController::ButtonRTX)
        .action("ButtonCensured", &MenuController::ButtonCensured)
        .action("ButtonFixed", &MenuController::ButtonFixed)
        .action("ButtonSensitivity", &MenuController::ButtonSensitivity)
        .action("ToggleShare", &MenuController::ToggleShare)
        .action("ButtonExitHome", &MenuController::ButtonExitHome)
        .action("ButtonExit", &MenuController::ButtonExit)
        .action("ShareResult", &MenuController::ShareResult)
        .action("ButtonShare", &MenuController::ButtonShare)
        .action("ButtonRate", &MenuController::ButtonRate)
        .action("ButtonMoreGames", &MenuController::ButtonMoreGames)
        .action("ButtonFollow", &MenuController::ButtonFollow);
}

void quitGame(const Controller& by) {
    Log::write("The game quits");
    by.engine().quit();
}

namespace {

// The loop of a mode's own that falls silent during the pause, and its volume while the run goes on.
struct ModeLoop {
    std::string_view mode;
    const char* sound;
    float volume;
};
constexpr ModeLoop kModeLoops[] = {
    {"Inferno", "Sound_burn", 1.0f},
    {"Endless", "Sound_train_motor", 0.8f},
};

void setLabel(const Controller& by, std::string_view path, const std::string& text) {
    by.find(path).get<Label>().text = text;
}

}  // namespace

void MenuController::onCreated() {
    mode = sceneName();
}

// Outside the playing scenes there is no player; using it there fails like any look-up.
PlayerController& MenuController::player() const {
    if (!player_controller)
        throw LookupError("PlayerController not found (scene '" + mode + "' has no player)");
    return *player_controller;
}

void MenuController::onStarted() {
    engine().setVsync(false);
    engine().setTargetFrameRate(60);
    if (isPlayingScene(mode)) {
        player_controller = &find("Player").get<PlayerController>();
        hidePanel(*this, "Loading");
    }
    // Only the first of these three that applies runs: in "Config" the settings are not shown on
    // the one start at which a Classic match had just ended.
    if (mode == "Menu") {
        time().setTimeScale(1.0f);
        hidePanel(*this, "Loading");
        setLabel(*this, "TextID", "ID: " + prefs().getString("CloudRankId"));
        setLabel(*this, "TextVersion", "v" + device().appVersion());
    } else if (prefs().getInt("end_classic") == 1) {
        prefs().setInt("end_classic", 0);
        find("Sound_end_game").get<SoundSource>().play();
    } else if (mode == "Config") {
        ButtonRTX(prefs().getInt("RTX"));
        ButtonCensured(prefs().getInt("Censured"));
        ButtonFixed(prefs().getInt("FixedJoystick"));
    }
}

void MenuController::onFrame() {
    // This scene outlived the load it asked for, so the load failed (the scene library logged
    // why): the scene goes on, without the loading panel.
    if (loading_ && !engine().loadPending()) {
        Log::write("Scene '" + *loading_ + "' did not load; '" + mode + "' goes on");
        loading_.reset();
        if (tryFind("Loading")) hidePanel(*this, "Loading");
    }
    // The device's back button arrives as Escape too; in the menu it closes the share panel, and
    // does nothing more.
    if (toggleRanking && (input().keyPressed(Key::Escape) || input().padPressed(PadButton::B))) {
        ToggleShare(false);
        return;
    }
    if (isMenuScene(mode)) return;
    if (!input().keyPressed(Key::Escape) && !input().padPressed(PadButton::Start)) return;
    // The help pages opened from the pause panel close with the same key, back to that panel.
    if (paused && tryFind("TutorialController/Info")) {
        find("TutorialController").get<TutorialController>().Close(true);
        return;
    }
    TogglePause();
}

void MenuController::ShowLoading() {
    showPanel(*this, "Loading");
    // Looked up after the panel is shown, so its objects are active.
    setLabel(*this, "Loading/Info/Text", device().localized("Cargando", "Loading"));
}

void MenuController::loadBehindPanel(const std::string& name) {
    loading_ = name;
    engine().loadScene(name);
}

void MenuController::SelectScene(const std::string& name) {
    ShowLoading();
    time().setTimeScale(1.0f);
    loadBehindPanel(name);
}

void MenuController::TogglePause() {
    if (tryFind("Gameover/Info") || tryFind("TutorialController/Info")) return;
    const bool was_paused = paused;
    paused = !paused;
    if (was_paused)
        resume();
    else
        pause();
}

void MenuController::resume() {
    time().setTimeScale(1.0f);
    find("Music").get<SoundSource>().play();
    hidePanel(*this, "Paused");
    find("Sound_stamina").get<SoundSource>().setVolume(1.0f);
    // The pause panel's buttons are gone; keys and gamepads start again from nothing.
    clearFocusedControl(scene());
    CountdownActive();
    setModeLoopVolume(true);
    player().HideSensitivity();
    ShowControls();
}

void MenuController::pause() {
    find("Sound_pause").get<SoundSource>().play();
    // Closing the pointer sets the time scale back to 1, so it comes before the stop.
    if (player().show_pointer) player().TogglePointer();
    player().is_active = false;
    time().setTimeScale(0.0f);
    find("Music").get<SoundSource>().pause();
    showPanel(*this, "Paused");
    find("Sound_stamina").get<SoundSource>().setVolume(0.0f);
    setModeLoopVolume(false);
    player().ShowSensitivity();
    HideControls();
    // Enter resumes at once; the arrows go on from there to the panel's other controls.
    setFocusedControl(find("ButtonResume"));
}

void MenuController::setModeLoopVolume(bool running) const {
    for (const ModeLoop& loop : kModeLoops)
        if (loop.mode == mode) find(loop.sound).get<SoundSource>().setVolume(running ? loop.volume : 0.0f);
}

// The player takes input again a moment after the game resumes.
Sequence MenuController::CountdownActive() {
    co_await seconds(0.1f);
    player().is_active = true;
}

void MenuController::HideControls() {
    hidePanel(*this, "Controls");
    find("ButtonPause").get<Image>().color = kYellow;
    SceneObject& canvas = find("Canvas");
    for (int i = 0; i < 3; ++i) canvas.child(i).setActive(false);
}

void MenuController::ShowControls() {
    showPanel(*this, "Controls");
    SceneObject& canvas = find("Canvas");
    canvas.child(2).setActive(true);
    find("ButtonPause").get<Image>().color = kWhite;
    // Child 0 is the fixed joystick, child 1 the floating one.
    canvas.child(prefs().getInt("FixedJoystick") == 1 ? 0 : 1).setActive(true);
}

void MenuController::TryAgain() {
    time().setTimeScale(1.0f);
    ShowLoading();
    loadBehindPanel(prefs().getString("Mode"));
}

void MenuController::Stats() {
    engine().loadScene("Stats");
}

void MenuController::LoadClassic() {
    ShowLoading();
    prefs().setInt("Time_length", 4);
    prefs().setString("Difficulty", "Normal");
    time().setTimeScale(1.0f);
    loadBehindPanel("Classic");
}

void MenuController::LoadRanking() {
    prefs().setInt("RankingHome", mode == "Menu" ? 1 : 0);
    SelectScene("Ranking");
}

// A Classic restart loads the scene anew, so a match that had its extra minute starts at four
// again; from "Stats" and "Ranking" the stored length is kept.
void MenuController::RestartGame() {
    if (mode == "Classic") {
        prefs().setInt("Time_length", 4);
        TryAgain();
    } else if (mode == "Stats" || mode == "Ranking") {
        TryAgain();
    } else {
        if (mode == "Endless") find("Obstacles").get<ObstacleController>().Restart();
        player().Revive(3);
    }
}

void MenuController::showSetting(const std::string& prefix, const char* on_word, const char* off_word,
                                 const char* key, int value) {
    // A stored value other than 0 or 1 names a label that does not exist, and then nothing is
    // stored.
    markSetting(prefix, on_word, off_word, value);
    prefs().setInt(key, value);
}

// U+2738 on both sides of the selected word.
void MenuController::markSetting(const std::string& prefix, const char* on_word, const char* off_word,
                                 int value) {
    setLabel(*this, prefix + "1/Text", on_word);
    setLabel(*this, prefix + "0/Text", off_word);
    setLabel(*this, prefix + std::to_string(value) + "/Text",
             std::string("\u2738") + (value == 1 ? on_word : off_word) + "\u2738");
}

void MenuController::ButtonRTX(int value) {
    showSetting("ButtonRTX", "ON", "OFF", "RTX", value);
}
void MenuController::ButtonCensured(int value) {
    showSetting("ButtonCensured", "ON", "OFF", "Censured", value);
}
void MenuController::ButtonFixed(int value) {
    showSetting("ButtonFixed", "ON", "OFF", "FixedJoystick", value);
}
void MenuController::ButtonSensitivity(int value) {
    showSetting("ButtonSensitivity", "MAX", "MIN", "JoystickSensitivity", value);
}

// Keys and pads go on from a control that is on screen: the panel's first, then the one that
// opened it.
void MenuController::ToggleShare(bool value) {
    toggleRanking = value;
    if (value)
        showPanel(*this, "Share");
    else
        hidePanel(*this, "Share");
    if (SceneObject* next = tryFind(value ? "Share/Info/Card/ButtonShareMessage" : "ButtonSharePanel"))
        setFocusedControl(*next);
}

// The back button of the main menu closes the share panel before it leaves the game.
void MenuController::ButtonExitHome() {
    if (toggleRanking) {
        ToggleShare(false);
        return;
    }
    ButtonExit();
}

void MenuController::ButtonExit() {
    time().setTimeScale(1.0f);
    quitGame(*this);
}

void MenuController::ShareResult() {
    device().openUrl(resultShareAddress(prefs().getString("tweet"), ShareLinks::configured()));
}

// The share sheet takes the message as it is; only web addresses are escaped.
void MenuController::ButtonShare() {
    device().share(promotionMessage(device().isSpanish(), ShareLinks::configured()));
}

void MenuController::ButtonRate() {
    device().openUrl(rateAddress(device().appIdentifier(), ShareLinks::configured()));
}

void MenuController::ButtonMoreGames() {
    device().openUrl(moreGamesAddress(ShareLinks::configured()));
}

void MenuController::ButtonFollow() {
    device().openUrl(ShareLinks::configured().social_profile);
}

}  // namespace golazor
