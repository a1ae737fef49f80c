#pragma once

#include <string>

#include "platform/device/device.h"

struct _SDL_Haptic;

namespace golazor {

class SdlInput;

/// The desktop device on SDL: the language of the user's preferred locale, an id kept in a file, rumble
/// on the first haptic device, links in the browser, and sharing through the clipboard.
class SdlDevice : public Device {
  public:
    /// `device_id_path` is the file that keeps the device id; it is read or created on the first `deviceId`.
    explicit SdlDevice(std::string device_id_path = defaultDeviceIdPath());
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    /// "device_id" in the folder of the preferences file.
    static std::string defaultDeviceIdPath();

    SystemLanguage language() const override;
    std::string appVersion() const override;
    std::string appIdentifier() const override;
    std::string deviceId() const override;
    int sdkLevel() const override;
    /// True when SDL knows a touch device (a phone, a touch laptop); asked each time, as one may be
    /// plugged in.
    bool hasTouchScreen() const override;

    /// Rumbles the connected gamepads when there are any, else the first haptic device, else nothing.
    void vibrate() override;
    /// The gamepads to rumble; `input` must outlive the device or be unset first.
    void setGamepads(SdlInput* input) { gamepads_ = input; }
    void openUrl(const std::string& url) override;
    /// Desktops have no share sheet: the text goes to the clipboard and to the log, and a short
    /// notice on screen says so.
    void share(const std::string& text) override;

  private:
    bool openHaptic();

    std::string device_id_path_;
    // Read from the file once, then kept for the rest of the run.
    mutable std::string device_id_;
    // Opened on the first vibration and kept open, since closing it would cut the rumble short.
    _SDL_Haptic* haptic_ = nullptr;
    SdlInput* gamepads_ = nullptr;
    bool haptic_tried_ = false;
    bool haptic_subsystem_ = false;
};

}  // namespace golazor
