#pragma once

#include <string>
#include <string_view>

namespace golazor {

enum class SystemLanguage { Spanish, English, Other };

/// The language of a locale name such as "es_ES.UTF-8", "es-419" or "en": only its language part counts,
/// in any case ("es" gives Spanish, "en" English, anything else, "C" or "" included, Other).
inline SystemLanguage languageFromLocale(std::string_view locale) {
    std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    auto is = [language](char first, char second) {
        return language.size() == 2 && (language[0] | 0x20) == first && (language[1] | 0x20) == second;
    };
    if (is('e', 's')) return SystemLanguage::Spanish;
    if (is('e', 'n')) return SystemLanguage::English;
    return SystemLanguage::Other;
}

/// The services of the machine the game runs on: language, identity, vibration, links and sharing.
class Device {
  public:
    virtual ~Device() = default;

    /// The system language at this moment; it may change while the game runs.
    virtual SystemLanguage language() const = 0;
    bool isSpanish() const { return language() == SystemLanguage::Spanish; }
    /// The Spanish text when the system language is Spanish, the English one otherwise. Returns one of
    /// the two arguments, so it lives as long as that argument does.
    const std::string& localized(const std::string& spanish, const std::string& english) const {
        return isSpanish() ? spanish : english;
    }

    /// The version of the game, such as "0.1.0".
    virtual std::string appVersion() const = 0;
    /// The game's application identifier (its package name).
    virtual std::string appIdentifier() const = 0;
    /// A unique id of this device and installation that stays the same from run to run.
    virtual std::string deviceId() const = 0;
    /// The Android SDK level; 0 on every other platform.
    virtual int sdkLevel() const { return 0; }

    /// True when the screen takes fingers; on a desktop without one the game names its keys instead.
    virtual bool hasTouchScreen() const = 0;

    /// One short vibration, where the device can vibrate.
    virtual void vibrate() = 0;
    /// Shows the address in the browser or the matching app; returns at once.
    virtual void openUrl(const std::string& url) = 0;
    /// Hands one plain text to the native share sheet; returns at once.
    virtual void share(const std::string& text) = 0;

  protected:
    /// What a backend does when the system cannot open `url`: one log line with the system's
    /// `reason`, and a short notice on screen, like the one a share shows.
    void reportUrlNotOpened(const std::string& url, const std::string& reason) const;
};

}  // namespace golazor
