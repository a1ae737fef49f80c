#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/device/device.h"

namespace golazor {

/// The device of tests and the headless runner: settable language, id and SDK level, and a record of
/// every vibration, opened address and shared text.
class HeadlessDevice : public Device {
  public:
    /// What the game asked of the device over a stretch of time.
    struct Requests {
        int vibrations = 0;
        std::vector<std::string> opened_urls;
        std::vector<std::string> shared_texts;
    };

    SystemLanguage language() const override { return language_; }
    std::string appVersion() const override;
    std::string appIdentifier() const override;
    std::string deviceId() const override { return device_id_; }
    int sdkLevel() const override { return sdk_level_; }
    bool hasTouchScreen() const override { return touch_screen_; }

    void vibrate() override { ++vibrations_; }
    /// Records the address; when opening is set to fail, reports it as a desktop without a browser does.
    void openUrl(const std::string& url) override;
    void share(const std::string& text) override { shared_texts_.push_back(text); }

    /// Takes effect for the next text written; English by default.
    void setLanguage(SystemLanguage language) { language_ = language; }
    /// "headless-device" by default.
    void setDeviceId(std::string id) { device_id_ = std::move(id); }
    /// Makes every later `openUrl` fail with `reason` (a machine without a browser); "" opens again.
    void setOpenUrlFailure(std::string reason) { open_url_failure_ = std::move(reason); }
    /// No touch screen by default, as on a desktop.
    void setTouchScreen(bool present) { touch_screen_ = present; }
    /// 0 by default, as off Android.
    void setSdkLevel(int level) { sdk_level_ = level; }

    /// How many times `vibrate` was called.
    int vibrations() const { return vibrations_; }
    /// Every address passed to `openUrl`, oldest first.
    const std::vector<std::string>& openedUrls() const { return opened_urls_; }
    /// Every text passed to `share`, oldest first.
    const std::vector<std::string>& sharedTexts() const { return shared_texts_; }
    /// The vibrations, addresses and texts since the last call (all of them at the first).
    Requests takeNew();

  private:
    SystemLanguage language_ = SystemLanguage::English;
    std::string device_id_ = "headless-device";
    int sdk_level_ = 0;
    bool touch_screen_ = false;
    int vibrations_ = 0;
    std::vector<std::string> opened_urls_;
    std::string open_url_failure_;
    std::vector<std::string> shared_texts_;
    // How much of each record takeNew handed out so far.
    int vibrations_taken_ = 0;
    size_t urls_taken_ = 0;
    size_t shares_taken_ = 0;
};

}  // namespace golazor
