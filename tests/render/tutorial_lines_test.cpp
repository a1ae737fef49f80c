// The tutorial pages are written line by line: each line the writer put in fits its box in the
// interface font, in both languages, with the touch texts and with the key texts, on a wide
// window, a squarer one and a long phone screen. A line that did not fit would wrap and leave a
// word or a lone "X):" on a line of its own.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_draw_list.h"
#include "shell/tutorial_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// The interface font the renderer draws texts of this size in.
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Window {
    int width;
    int height;
};
constexpr Window kWindows[] = {{1280, 720}, {900, 700}, {2400, 1080}};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every page's text item of the tutorial shown now, as the renderer gets it.
std::vector<UiDrawItem> pageTexts(TestEngine& t, const Window& w) {
    std::vector<UiDrawItem> texts;
    TutorialController& tutorial = t.scene().find("TutorialController").get<TutorialController>();
    for (int page = 0; page < tutorial.total; ++page) {
        tutorial.current = page;
        tutorial.ShowPage();
        const std::string text =
            t.label("TutorialController/Info/Steps/Page" + std::to_string(page) + "/Text");
        for (const UiDrawItem& item : buildUiDrawList(t.scene(), w.width, w.height).items)
            if (item.kind == UiDrawItem::Kind::Text && item.text == text) texts.push_back(item);
    }
    return texts;
}

TEST(TutorialLines, EveryLineFitsItsBox) {
    ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0) << TTF_GetError();
    for (const char* mode : {"Classic", "Endless", "Inferno"})
        for (bool spanish : {false, true})
            for (bool touch : {false, true})
                for (const Window& w : kWindows) {
                    TestEngine t;
                    t.device.setLanguage(spanish ? SystemLanguage::Spanish : SystemLanguage::English);
                    t.device.setTouchScreen(touch);
                    ASSERT_TRUE(t.engine.start(mode));
                    t.frames();
                    const std::vector<UiDrawItem> texts = pageTexts(t, w);
                    ASSERT_FALSE(texts.empty()) << mode;
                    for (const UiDrawItem& item : texts) {
                        const int px = static_cast<int>(std::lround(item.font_px));
                        TTF_Font* font = TTF_OpenFont(kBoldFont, px);
                        ASSERT_NE(font, nullptr) << TTF_GetError();
                        const TextMeasure measure = [font](std::string_view run) {
                            int width = 0, height = 0;
                            const std::string s(run);
                            return TTF_SizeUTF8(font, s.c_str(), &width, &height) == 0
                                       ? static_cast<float>(width)
                                       : 0.0f;
                        };
                        // As many lines as the box is high, as the renderer allows.
                        const int lines = std::max(1, static_cast<int>(item.rect.w) / TTF_FontLineSkip(font));
                        const TextLines laid = layoutText(item.text, std::ceil(item.rect.z), lines, measure);
                        EXPECT_EQ(laid.lines, linesOf(item.text))
                            << mode << (spanish ? " es" : " en") << (touch ? " touch " : " keys ") << w.width
                            << "x" << w.height;
                        TTF_CloseFont(font);
                    }
                }
}

}  // namespace
}  // namespace golazor::test
