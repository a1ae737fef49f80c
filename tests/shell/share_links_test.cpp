// The shared match result and promotion message, their web addresses, and the menu's share
// panel handing them to the device.

#include "shell/share_links.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/device/notice.h"
#include "platform/ui/button.h"
#include "shell/menu_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// The fields all differ, so an address built from the wrong one fails its comparison. The first is
// the link in the promotion message and the second the link under a shared result. The menu tests
// further down use ShareLinks::configured() instead.
const ShareLinks kLinks{"https://g.example/p",          "https://g.example/r",   "https://social.example",
                        "https://social.example/maker", "https://store.example", "Maker7"};

// Each grid letter maps to one picture: + is a green square, v a check mark, - a red square, x a
// cross and * a yellow square. Digits, the slash and line breaks pass through as they are.
TEST(ShareResultTest, GridSymbolsBecomePicturesAndTheLinkFollowsOnItsOwnLine) {
    struct Case {
        const char* tweet;
        const char* text;
    };
    // An empty grid still yields the ball, a space and the line break, so the link starts a line
    // of its own in that case too.
    const Case cases[] = {
        {"", "\u26BD \nhttps://g.example/r"},
        {"2/3\n+v\n-x\n*", "\u26BD 2/3\n\U0001F7E9\u2705\n\U0001F7E5\u274C\n\U0001F7E8\nhttps://g.example/r"},
    };
    for (const Case& c : cases) EXPECT_EQ(resultText(c.tweet, kLinks), c.text) << c.tweet;
}

// The soccer ball and space, the score's slash, the line breaks and the green square, escaped.
TEST(ShareResultTest, AddressEscapesTheTextForTheSharePage) {
    // The comparison is exact, so the escapes must be lower-case hex: the ball is the UTF-8 bytes
    // e2 9a bd and comes out as %e2%9a%bd. A space becomes + and not %20.
    EXPECT_EQ(resultShareAddress("", kLinks),
              "https://social.example/share?text=%e2%9a%bd+%0ahttps%3a%2f%2fg.example%2fr");
    // The grid's + has become the green square (f0 9f 9f a9) before escaping, so the one + left in
    // the address stands for the space after the ball.
    EXPECT_EQ(
        resultShareAddress("1/2\n+", kLinks),
        "https://social.example/share?text=%e2%9a%bd+1%2f2%0a%f0%9f%9f%a9%0ahttps%3a%2f%2fg.example%2fr");
}

// The flag picks the language, true for Spanish and false for English. One space parts the message
// from the link, unlike the line break a result uses.
TEST(SharePromotionTest, MessageInTheDeviceLanguageRunsStraightIntoTheLink) {
    EXPECT_EQ(promotionMessage(true, kLinks),
              "\u2728 Golazor - El mejor juego de f\u00FAtbol la historia https://g.example/p");
    EXPECT_EQ(promotionMessage(false, kLinks), "\u2728 Golazor - Best soccer game ever https://g.example/p");
    EXPECT_EQ(promotionShareAddress(false, kLinks),
              "https://social.example/intent/tweet?text=%e2%9c%a8+Golazor+-+Best+soccer+game+ever+"
              "https%3a%2f%2fg.example%2fp");
}

// These addresses are opened themselves and not carried inside another address's text parameter,
// so their "://" and slashes stay plain.
TEST(ShareStoreTest, StoreAddressesAreNotEscaped) {
    EXPECT_EQ(rateAddress("com.example.game", kLinks),
              "https://store.example/store/apps/details?id=com.example.game");
    EXPECT_EQ(moreGamesAddress(kLinks), "https://store.example/store/apps/developer?id=Maker7");
}

// Each control of the menu's share panel reaches the device with the configured links.
TEST(ShareMenuTest, SharePanelButtonsOpenTheirAddressesOrTheShareSheet) {
    const ShareLinks& links = ShareLinks::configured();
    struct Case {
        const char* button;
        // A function and not a ready string, because the rating address needs the application
        // identifier of the engine that each case creates later.
        std::function<std::string(const TestEngine&)> expected;
        // Picks the record to check: true for texts given to the share sheet, false for opened
        // addresses.
        bool share_sheet;
    };
    const Case cases[] = {
        {"ButtonShareMessage", [&](const TestEngine&) { return promotionMessage(true, links); }, true},
        {"ButtonPost", [&](const TestEngine&) { return promotionShareAddress(true, links); }, false},
        {"ButtonRate", [&](const TestEngine& t) { return rateAddress(t.device.appIdentifier(), links); },
         false},
        {"ButtonMoreGames", [&](const TestEngine&) { return moreGamesAddress(links); }, false},
        {"ButtonFollow", [&](const TestEngine&) { return links.social_profile; }, false},
    };
    for (const Case& c : cases) {
        // A new engine for each case starts with empty records, which the checks for exactly one
        // entry rely on.
        TestEngine t;
        // Set before the scene starts, and matched by the true passed to the promotion functions
        // in the table.
        t.device.setLanguage(SystemLanguage::Spanish);
        ASSERT_TRUE(t.engine.start("Menu"));
        t.frames();
        t.scene().find("ButtonSharePanel").get<Button>().press();
        t.scene().find(c.button).get<Button>().press();
        const auto& record = c.share_sheet ? t.device.sharedTexts() : t.device.openedUrls();
        ASSERT_EQ(record.size(), 1u) << c.button;
        EXPECT_EQ(record[0], c.expected(t)) << c.button;
        // The sum over both records catches a button that reaches its own target but also triggers
        // the other kind of sharing.
        EXPECT_EQ(t.device.sharedTexts().size() + t.device.openedUrls().size(), 1u) << c.button;
    }
}

TEST(ShareMenuTest, ShareResultPostsTheStoredGrid) {
    TestEngine t;
    t.prefs.setString("tweet", "0/1\n-");
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    // Calls the controller directly, with the grid stored before the start. The result is opened
    // as an address, not handed to the share sheet.
    t.scene().find("MenuController").get<MenuController>().ShareResult();
    ASSERT_EQ(t.device.openedUrls().size(), 1u);
    EXPECT_EQ(t.device.openedUrls()[0], resultShareAddress("0/1\n-", ShareLinks::configured()));
}

// A machine that cannot open links: each link button logs one line and tells the player, in the
// device's language, as a share does.
TEST(ShareMenuTest, LinkTheSystemCannotOpenLogsOneLineAndShowsANotice) {
    for (const char* button : {"ButtonRate", "ButtonMoreGames", "ButtonFollow", "ButtonPost"}) {
        TestEngine t;
        t.device.setLanguage(SystemLanguage::Spanish);
        t.device.setOpenUrlFailure("no browser");
        ASSERT_TRUE(t.engine.start("Menu"));
        t.frames();
        t.scene().find("ButtonSharePanel").get<Button>().press();
        // The notice does not belong to the engine, so one left by the previous button would
        // satisfy the check below. The log capture begins only now, so lines from starting the
        // scene or opening the panel are not counted.
        Notice::clear();
        Log::Capture log;
        t.scene().find(button).get<Button>().press();
        ASSERT_EQ(log.lines().size(), 1u) << button;
        // The device records the address even when opening it fails, which is how the expected
        // line gets it.
        EXPECT_EQ(log.lines()[0], "Could not open " + t.device.openedUrls().at(0) + ": no browser") << button;
        EXPECT_EQ(Notice::current(), "No se pudo abrir el enlace") << button;
    }
    Notice::clear();
}

}  // namespace
}  // namespace golazor::test
