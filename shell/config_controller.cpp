#include "shell/config_controller.h"

#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"
#include "shell/menu_controller.h"

namespace golazor {

GOLAZOR_REGISTER(ConfigController) {
    type.action("ButtonSound", &ConfigController::ButtonSound)
        .action("ButtonMusic", &ConfigController::ButtonMusic);
}

MenuController& ConfigController::menu() const {
    return find("MenuController").get<MenuController>();
}

// A sensitivity never chosen reads as 0, MIN, and is marked so without being stored; another
// value than 0 or 1 names no button, and both stay unmarked.
void ConfigController::onStarted() {
    ButtonSound(soundSwitchedOn(prefs(), kSoundKey) ? 1 : 0);
    ButtonMusic(soundSwitchedOn(prefs(), kMusicKey) ? 1 : 0);
    const int sensitivity = prefs().getInt("JoystickSensitivity");
    if (sensitivity == 0 || sensitivity == 1)
        menu().markSetting("ButtonSensitivity", "MAX", "MIN", sensitivity);
}

void ConfigController::ButtonSound(int value) {
    menu().showSetting("ButtonSound", "ON", "OFF", kSoundKey, value);
}

void ConfigController::ButtonMusic(int value) {
    menu().showSetting("ButtonMusic", "ON", "OFF", kMusicKey, value);
    refreshMusic();
}

// The settings screen may have music of its own; it follows the switch at once.
void ConfigController::refreshMusic() {
    if (SceneObject* music = tryFind("Music"))
        if (auto* source = music->tryGet<SoundSource>()) source->setVolume(source->volume);
}

void ConfigController::onFrame() {
    if (input().keyPressed(Key::Escape) || input().keyPressed(Key::Backspace) ||
        input().padPressed(PadButton::B))
        menu().SelectScene("Menu");
}

}  // namespace golazor
