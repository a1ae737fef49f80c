/*
 * Checks how a locale string becomes a language, how that language chooses between two texts, and
 * how the headless device keeps a record of calls for tests to read back. The device starts out
 * with English texts, and a change of language counts from the next call on.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>

#include "platform/build_config.h"
#include "platform/device/headless_device.h"

namespace golazor::test {
namespace {

TEST(DeviceTest, LanguageComesFromTheLanguagePartOfTheLocale) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    };
    // The part before the region must be exactly "es" or "en", in either case: "est" is not
    // Spanish, and "eu_ES" is not either, although its region is.
    const Case cases[] = {
        {"es_ES.UTF-8", SystemLanguage::Spanish},
        {"es", SystemLanguage::Spanish},
        {"ES-mx", SystemLanguage::Spanish},
        {"es-419", SystemLanguage::Spanish},
        {"es@euro", SystemLanguage::Spanish},
        {"en_US.UTF-8", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"est", SystemLanguage::Other},
        {"eu_ES", SystemLanguage::Other},
        {"fr_FR", SystemLanguage::Other},
        {"C", SystemLanguage::Other},
        {"e", SystemLanguage::Other},
        {"", SystemLanguage::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(languageFromLocale(c.locale), c.language) << c.locale;
}

TEST(DeviceTest, LocalizedPicksSpanishOnlyForSpanishAtTheMomentOfAsking) {
    HeadlessDevice device;
    const std::string spanish = "Goles";
    const std::string english = "Goals";
    EXPECT_EQ(device.localized(spanish, english), "Goals");

    device.setLanguage(SystemLanguage::Spanish);
    EXPECT_TRUE(device.isSpanish());
    // Comparing addresses shows that localized() returns a reference to its argument and makes no
    // copy, so both texts must outlive the use of the result.
    EXPECT_EQ(&device.localized(spanish, english), &spanish);

    device.setLanguage(SystemLanguage::Other);
    EXPECT_EQ(device.localized(spanish, english), "Goals");
}

TEST(DeviceTest, HeadlessDeviceRecordsWhatTheGameAsksOfIt) {
    HeadlessDevice device;
    EXPECT_EQ(device.deviceId(), "headless-device");
    EXPECT_EQ(device.sdkLevel(), 0);
    EXPECT_EQ(device.appVersion(), GOLAZOR_VERSION);
    EXPECT_EQ(device.appIdentifier(), GOLAZOR_APP_ID);

    // Calls are counted or listed in order, with repeats kept.
    device.vibrate();
    device.vibrate();
    device.openUrl("https://example.com/a");
    device.openUrl("https://example.com/b");
    device.share("\xE2\x9C\xA8 Golazor");
    EXPECT_EQ(device.vibrations(), 2);
    EXPECT_EQ(device.openedUrls(),
              (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
    EXPECT_EQ(device.sharedTexts(), (std::vector<std::string>{"\xE2\x9C\xA8 Golazor"}));
}

}  // namespace
}  // namespace golazor::test
