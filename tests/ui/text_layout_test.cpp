// How a label's text is laid out in its box: wrapped at words, broken inside a word too long
// for a line, cut with an ellipsis when lines run out, whatever the text's length.

#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace golazor::test {
namespace {

// A font whose every character is 10 pixels wide; counts what it is asked to measure.
struct FixedFont {
    size_t measured_bytes = 0;
    TextMeasure measure() {
        return [this](std::string_view run) {
            measured_bytes += run.size();
            float chars = 0.0f;
            for (unsigned char c : run) chars += (c & 0xC0) != 0x80 ? 1.0f : 0.0f;
            return chars * 10.0f;
        };
    }
};

std::string ellipsized(const std::string& s) {
    return s + std::string(kEllipsis);
}

TEST(TextLayout, WrapsBreaksAndCutsInsideTheBox) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        int lines;
        std::vector<std::string> expected;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"fits as it is", "Play", 100.0f, 1, {"Play"}, false},
        {"wraps at words", "Press the ball to play", 100.0f, 3, {"Press the", "ball to", "play"}, false},
        {"keeps its own breaks", "Goals\n\nTime", 100.0f, 3, {"Goals", "", "Time"}, false},
        {"cut where lines run out",
         "Press the ball to play",
         100.0f,
         2,
         {"Press the", ellipsized("ball to")},
         true},
        {"one line cut", "Highest score of the season", 120.0f, 1, {ellipsized("Highest")}, true},
        {"a long word broken", "Goooooooooooal", 50.0f, 3, {"Goooo", "ooooo", "ooal"}, false},
        {"broken between characters",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         20.0f,
         2,
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
         false},
        {"narrower than a letter", "Go", 5.0f, 2, {"G", "o"}, false},
        {"lines after the box", "one\ntwo\nthree", 100.0f, 2, {"one", ellipsized("two")}, true},
    };
    for (const Case& c : cases) {
        FixedFont font;
        const TextLines laid = layoutText(c.text, c.width, c.lines, font.measure());
        EXPECT_EQ(laid.lines, c.expected) << c.name;
        EXPECT_EQ(laid.cut, c.cut) << c.name;
    }
}

// A stored text of a megabyte, in words and as one word, and one of 100,000 lines: what is laid
// out, and what is measured to lay it out, is the box's worth, not the text's.
TEST(TextLayout, AHugeTextMakesNoMoreThanTheBox) {
    std::string words;
    while (words.size() < 1'000'000) words += "the ball goes in ";
    std::string lines;
    for (int i = 0; i < 100'000; ++i) lines += "line " + std::to_string(i) + "\n";
    const std::string one_word(1'000'000, 'x');
    for (const std::string* text : std::vector<const std::string*>{&words, &lines, &one_word}) {
        FixedFont font;
        const float width = 800.0f;
        const TextLines laid = layoutText(*text, width, 5, font.measure());
        ASSERT_EQ(laid.lines.size(), 5u);
        EXPECT_TRUE(laid.cut);
        for (const std::string& line : laid.lines) EXPECT_LE(font.measure()(line), width) << line;
        EXPECT_EQ(laid.lines.back().substr(laid.lines.back().size() - kEllipsis.size()), kEllipsis);
        EXPECT_LT(font.measured_bytes, 100'000u) << "measured far more than five lines";
    }
}

}  // namespace
}  // namespace golazor::test
