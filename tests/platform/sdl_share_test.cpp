// A desktop has no share sheet: what the game shares lands on the clipboard, and a notice in the
// device's language says so, as the player sees after Share and Send in the menu.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/device/notice.h"
#include "platform/device/sdl_device.h"
#include "tests/support/driver_allocations.h"

namespace golazor::test {
namespace {

TEST(SdlShare, TheTextGoesToTheClipboardAndANoticeSaysSo) {
    struct Case {
        const char* locale;
        const char* notice;
    };
    for (const Case& c :
         {Case{"en_GB", "Copied to the clipboard"}, Case{"es_ES", "Copiado al portapapeles"}}) {
        // SDL asks the environment for the user's languages each time.
        setenv("LANGUAGE", c.locale, 1);
        DRIVER_ALLOCATIONS_BEGIN();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            DRIVER_ALLOCATIONS_END();
            GTEST_SKIP() << "no display: " << SDL_GetError();
        }
        Notice::clear();
        SdlDevice device("/nonexistent/device_id");
        const std::string text = std::string("\u2728 Golazor ") + c.locale;
        device.share(text);
        char* copied = SDL_GetClipboardText();
        EXPECT_EQ(std::string(copied ? copied : ""), text) << c.locale;
        SDL_free(copied);
        EXPECT_EQ(Notice::current(), c.notice);
        SDL_Quit();
        DRIVER_ALLOCATIONS_END();
    }
    unsetenv("LANGUAGE");
}

}  // namespace
}  // namespace golazor::test
