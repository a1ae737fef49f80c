#include "shell/tutorial_controller.h"

#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/device/device.h"
#include "platform/loop/time.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "player/player_controller.h"
#include "shell/menu_controller.h"
#include "shell/panels.h"

namespace golazor {

GOLAZOR_REGISTER(TutorialController) {
    type.field("total", &TutorialController::total)
        .field("current", &TutorialController::current)
        .action("Show", &TutorialController::Show)
        .action("Close", &TutorialController::Close)
        .action("Next", &TutorialController::Next)
        .action("Previous", &TutorialController::Previous)
        .action("ShowPage", &TutorialController::ShowPage);
}

GOLAZOR_REGISTER(TutorialText) {
    type.field("spanish", &TutorialText::spanish)
        .field("english", &TutorialText::english)
        .field("spanish_keys", &TutorialText::spanish_keys)
        .field("english_keys", &TutorialText::english_keys);
}

namespace {

// A hidden control cannot hold the focus: focusing it leaves the scene with none, as on a
// one-page tutorial, where the next-page control is hidden when the first page asks for it.
void focusIfShown(SceneObject& control) {
    if (control.activeInHierarchy())
        setFocusedControl(control);
    else
        clearFocusedControl(control.scene());
}

}  // namespace

// The mark is "Tutorial_" + the stored "Mode". The player controller stores the scene's name as
// "Mode" when it starts, in the same frame as this controller and in no fixed order, so reading
// the key here could still give the mode played before, and mark that mode's tutorial instead.
// The scene's name is what the key holds once the player has started, whichever started first.
std::string TutorialController::markKey() const {
    return "Tutorial_" + sceneName();
}

MenuController& TutorialController::menu() const {
    return find("MenuController").get<MenuController>();
}

PlayerController& TutorialController::player() const {
    return find("Player").get<PlayerController>();
}

SceneObject& TutorialController::pages() const {
    return object().find("Info/Steps");
}

SceneObject& TutorialController::buttons() const {
    return object().find("Info/Buttons");
}

void TutorialController::playClick() const {
    find("Sound_click").get<SoundSource>().play();
}

void TutorialController::onStarted() {
    if (prefs().getInt(markKey()) != 0)
        Close(false);
    else
        Show(false);
}

void TutorialController::Show(bool play_sound) {
    if (play_sound) playClick();
    if (menu().paused) {
        player().HideSensitivity();
        hidePanel(*this, "Paused");
    } else {
        // Stopped, not paused: the music starts again from its beginning.
        find("Music").get<SoundSource>().stop();
        menu().HideControls();
    }
    object().child(0).setActive(true);
    time().setTimeScale(0.0f);
    // At the first showing the pages stand as the scene has them, the first one shown.
    if (current != 0) {
        current = 0;
        ShowPage();
    }
    focusIfShown(buttons().child(1));
    total = pages().childCount();
}

void TutorialController::Close(bool play_sound) {
    if (play_sound) playClick();
    object().child(0).setActive(false);
    if (menu().paused) {
        // Back to the pause panel; the game stays paused and nothing is marked.
        showPanel(*this, "Paused");
        player().ShowSensitivity();
        setFocusedControl(find("ButtonResume"));
        return;
    }
    menu().ShowControls();
    clearFocusedControl(scene());
    find("Music").get<SoundSource>().play();
    time().setTimeScale(1.0f);
    prefs().setInt(markKey(), 1);
}

void TutorialController::Next() {
    playClick();
    if (current < total - 1) current += 1;
    ShowPage();
}

void TutorialController::Previous() {
    playClick();
    if (current > 0) current -= 1;
    ShowPage();
}

void TutorialController::ShowPage() {
    SceneObject& steps = pages();
    for (int i = 0; i < total; ++i) steps.child(i).setActive(false);
    steps.child(current).setActive(true);

    SceneObject& previous = buttons().child(0);
    SceneObject& next = buttons().child(1);
    SceneObject& done = buttons().child(2);
    if (current + 1 == total) {
        next.setActive(false);
        done.setActive(true);
        focusIfShown(done);
    } else {
        next.setActive(true);
        done.setActive(false);
    }
    if (current != 0) {
        previous.setActive(true);
    } else {
        previous.setActive(false);
        focusIfShown(next);
    }
}

// Written at each showing, so a language changed while the game runs shows on the next page.
void TutorialText::onActivated() {
    const bool keys = !device().hasTouchScreen() && !english_keys.empty();
    object().get<Label>().text =
        keys ? device().localized(spanish_keys, english_keys) : device().localized(spanish, english);
}

}  // namespace golazor
