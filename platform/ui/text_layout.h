#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace golazor {

/// Width in pixels of a run of UTF-8 text, in the font it is drawn in.
using TextMeasure = std::function<float(std::string_view)>;

/// A text laid out in a box: the lines to draw, top to bottom.
struct TextLines {
    std::vector<std::string> lines;
    /// Some of the text did not fit: the last line ends in an ellipsis.
    bool cut = false;
};

/// The ellipsis that ends a text cut short.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

/// Lays `text` out in at most `max_lines` lines (at least one) no wider than `width` pixels:
/// "\n" breaks a line, words that do not fit go on the next line, a word wider than the box is
/// broken between its characters, and when lines run out the last one is cut with an
/// ellipsis. The work done and the lines made depend on the box, not on the text's length.
TextLines layoutText(std::string_view text, float width, int max_lines, const TextMeasure& width_of);

}  // namespace golazor
