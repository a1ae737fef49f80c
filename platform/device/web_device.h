#pragma once

#include "platform/device/sdl_device.h"

namespace golazor {

/// The device in a browser: SDL gives the language (the browser's own), the id file (kept in the
/// page's persistent storage) and links (a new tab); the browser itself vibrates, shares and says
/// whether the screen takes fingers.
class WebDevice : public SdlDevice {
  public:
    using SdlDevice::SdlDevice;

    /// True when the browser reports touch points (a phone, a tablet, a touch laptop).
    bool hasTouchScreen() const override;
    /// One short vibration where the browser can vibrate (navigator.vibrate); nothing elsewhere.
    void vibrate() override;
    /// The browser's share sheet where it has one; otherwise the text goes to the clipboard with a
    /// short notice, as on the desktop.
    void share(const std::string& text) override;
};

}  // namespace golazor
