#include "platform/device/sdl_device.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "platform/loop/log.h"
#include "platform/prefs/preference_store.h"

namespace golazor {
namespace {

constexpr float kRumbleStrength = 0.75f;
constexpr Uint32 kRumbleMilliseconds = 200;

SystemLanguage preferredLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales != nullptr && locales[0].language != nullptr) {
        SystemLanguage language = languageFromLocale(locales[0].language);
        SDL_free(locales);
        return language;
    }
    SDL_free(locales);
    const char* lang = std::getenv("LANG");
    return languageFromLocale(lang != nullptr ? lang : "");
}

// The form of the ids we write: 8-4-4-4-12 hexadecimal digits.
bool isDeviceId(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_place ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// A random (version 4) UUID, so two installations never share an account on the ranking service.
std::string newDeviceId() {
    std::random_device source;
    uint32_t words[4] = {source(), source(), source(), source()};
    words[1] = (words[1] & 0xffff0fffu) | 0x00004000u;
    words[2] = (words[2] & 0x3fffffffu) | 0x80000000u;
    char text[37];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%04x%08x", words[0], words[1] >> 16,
                  words[1] & 0xffffu, words[2] >> 16, words[2] & 0xffffu, words[3]);
    return text;
}

std::string readFirstLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

void writeDeviceId(const std::filesystem::path& path, const std::string& id) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::trunc);
    file << id << '\n';
    file.flush();
    // The id still serves this run; the next run will make another one.
    if (!file) Log::write("Could not write the device id to " + path.string());
}

std::string loadOrCreateDeviceId(const std::filesystem::path& path) {
    std::error_code error;
    bool exists = std::filesystem::exists(path, error);
    if (exists) {
        std::string stored = readFirstLine(path);
        if (isDeviceId(stored)) return stored;
        Log::write("The device id in " + path.string() + " is empty or malformed; writing a new one");
    }
    std::string id = newDeviceId();
    writeDeviceId(path, id);
    return id;
}

}  // namespace

SdlDevice::SdlDevice(std::string device_id_path) : device_id_path_(std::move(device_id_path)) {}

SdlDevice::~SdlDevice() {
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

bool SdlDevice::openHaptic() {
    if (haptic_tried_) return haptic_ != nullptr;
    haptic_tried_ = true;
    haptic_subsystem_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!haptic_subsystem_ || SDL_NumHaptics() < 1) return false;
    haptic_ = SDL_HapticOpen(0);
    if (haptic_ != nullptr && SDL_HapticRumbleInit(haptic_) != 0) {
        SDL_HapticClose(haptic_);
        haptic_ = nullptr;
    }
    return haptic_ != nullptr;
}

void SdlDevice::vibrate() {
    if (openHaptic()) SDL_HapticRumblePlay(haptic_, kRumbleStrength, kRumbleMilliseconds);
}

void SdlDevice::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) Log::write("Could not open " + url + ": " + SDL_GetError());
}

void SdlDevice::share(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Log::write(std::string("Could not copy to the clipboard: ") + SDL_GetError());
    Log::write("Shared: " + text);
}

}  // namespace golazor
