/*
 * Answers questions about the device through SDL and passes requests on to the system. Work waits
 * until it is needed: the id file is read at the first deviceId, and the haptic device is opened
 * at the first vibration that no gamepad takes. Both outcomes are then kept in the object, and the
 * destructor gives the haptic parts back.
 */
#include "platform/device/sdl_device.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>

#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/device/device_id.h"
#include "platform/device/notice.h"
#include "platform/input/sdl_input.h"
#include "platform/prefs/preference_store.h"

namespace golazor {
namespace {

constexpr float kRumbleStrength = 0.75f;
constexpr Uint32 kRumbleMilliseconds = 200;

SystemLanguage preferredLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // SDL ends the list with an entry whose language is null, so an empty list falls through to
    // LANG just as a failed call does.
    if (locales != nullptr && locales[0].language != nullptr) {
        SystemLanguage language = languageFromLocale(locales[0].language);
        SDL_free(locales);
        return language;
    }
    SDL_free(locales);
    const char* lang = std::getenv("LANG");
    return languageFromLocale(lang != nullptr ? lang : "");
}

}  // namespace

SdlDevice::SdlDevice(std::string device_id_path) : device_id_path_(std::move(device_id_path)) {}

SdlDevice::~SdlDevice() {
    // The device closes before its subsystem quits, as the handle is no good afterwards.
    if (haptic_ != nullptr) SDL_HapticClose(haptic_);
    if (haptic_subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

std::string SdlDevice::defaultDeviceIdPath() {
    return (std::filesystem::path(PreferenceStore::defaultPath()).parent_path() / "device_id").string();
}

SystemLanguage SdlDevice::language() const {
    return preferredLanguage();
}

std::string SdlDevice::appVersion() const {
    return GOLAZOR_VERSION;
}

std::string SdlDevice::appIdentifier() const {
    return GOLAZOR_APP_ID;
}

std::string SdlDevice::deviceId() const {
    // Empty means not loaded yet; once filled, later calls return the same id even if the file
    // changes.
    if (device_id_.empty()) device_id_ = loadOrCreateDeviceId(device_id_path_);
    return device_id_;
}

int SdlDevice::sdkLevel() const {
#ifdef __ANDROID__
    return SDL_GetAndroidSDKVersion();
#else
    return 0;
#endif
}

bool SdlDevice::hasTouchScreen() const {
    return SDL_GetNumTouchDevices() > 0;
}

bool SdlDevice::openHaptic() {
    // A failure is remembered too, so later vibrations do not search for hardware again.
    if (haptic_tried_) return haptic_ != nullptr;
    haptic_tried_ = true;
    haptic_subsystem_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!haptic_subsystem_ || SDL_NumHaptics() < 1) return false;
    haptic_ = SDL_HapticOpen(0);
    // SDL plays a simple rumble only after this setup; a device that refuses it is closed and
    // nulled, so later calls see no device.
    if (haptic_ != nullptr && SDL_HapticRumbleInit(haptic_) != 0) {
        SDL_HapticClose(haptic_);
        haptic_ = nullptr;
    }
    return haptic_ != nullptr;
}

// A pad in the player's hands is the thing to shake; the first haptic device otherwise.
void SdlDevice::vibrate() {
    if (gamepads_ && gamepads_->rumble(kRumbleStrength, static_cast<int>(kRumbleMilliseconds))) return;
    if (openHaptic()) SDL_HapticRumblePlay(haptic_, kRumbleStrength, kRumbleMilliseconds);
}

void SdlDevice::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) reportUrlNotOpened(url, SDL_GetError());
}

void SdlDevice::share(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::write(std::string("Could not copy to the clipboard: ") + SDL_GetError());
        return;
    }
    Log::write("Shared: " + text);
    const std::string spanish = "Copiado al portapapeles", english = "Copied to the clipboard";
    Notice::show(localized(spanish, english));
}

}  // namespace golazor
