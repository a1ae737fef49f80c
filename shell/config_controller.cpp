#include "shell/config_controller.h"

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"
#include "shell/menu_controller.h"

namespace golazor {

GOLAZOR_REGISTER(ConfigController) {}

// Only a chosen 0 or 1 names a button; before any choice, or with another value, both stay unmarked.
void ConfigController::onStarted() {
    if (!prefs().hasKey("JoystickSensitivity")) return;
    const int sensitivity = prefs().getInt("JoystickSensitivity");
    if (sensitivity == 0 || sensitivity == 1)
        find("MenuController").get<MenuController>().ButtonSensitivity(sensitivity);
}

void ConfigController::onFrame() {
    if (input().keyPressed(Key::Escape) || input().keyPressed(Key::Backspace) ||
        input().padPressed(PadButton::B))
        find("MenuController").get<MenuController>().SelectScene("Menu");
}

}  // namespace golazor
