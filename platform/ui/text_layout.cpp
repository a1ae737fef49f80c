#include "platform/ui/text_layout.h"

#include <algorithm>

namespace golazor {
namespace {

// Bytes in the UTF-8 character that starts with `lead` (1 for a stray continuation byte).
size_t charLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The start of the last UTF-8 character of a non-empty `s`.
size_t lastCharStart(std::string_view s) {
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

class Wrapper {
  public:
    Wrapper(float width, int max_lines, const TextMeasure& width_of)
        : width_(std::max(1.0f, width)), max_lines_(std::max(1, max_lines)), width_of_(width_of) {}

    // Lays one paragraph (a line of the text between breaks) out; false when lines ran out
    // before its end.
    bool paragraph(std::string_view p) {
        if (full()) return false;
        line_.clear();
        line_width_ = 0.0f;
        size_t i = 0;
        while (i < p.size()) {
            // A word with the spaces before it.
            size_t word = i;
            while (word < p.size() && p[word] == ' ') ++word;
            size_t end = word;
            while (end < p.size() && p[end] != ' ') ++end;
            if (!addWord(p.substr(i, end - i), p.substr(word, end - word))) return false;
            i = end;
        }
        return finishLine();
    }

    TextLines take(bool more_text) {
        if (more_text) cut();
        return std::move(out_);
    }

  private:
    bool full() const { return static_cast<int>(out_.lines.size()) >= max_lines_; }

    bool finishLine() {
        if (full()) return false;
        out_.lines.push_back(std::move(line_));
        line_.clear();
        line_width_ = 0.0f;
        return true;
    }

    // The width of a run, or more than the box when it has more characters than the box has
    // pixels (each character takes at least one), which is not measured.
    float measure(std::string_view run) const {
        if (static_cast<float>(run.size()) > width_ * 4.0f + 4.0f) return width_ + 1.0f;
        return width_of_(run);
    }

    // Puts a word (with the spaces before it, dropped at the start of a line) on the line.
    bool addWord(std::string_view spaced, std::string_view bare) {
        const std::string_view piece = line_.empty() ? bare : spaced;
        const float w = measure(piece);
        if (line_width_ + w <= width_) {
            line_ += piece;
            line_width_ += w;
            return true;
        }
        if (!line_.empty()) {
            if (!finishLine() || full()) return false;
        }
        const float bare_width = measure(bare);
        if (bare_width <= width_) {
            line_ = bare;
            line_width_ = bare_width;
            return true;
        }
        return breakWord(bare);
    }

    // A word wider than the box, character by character over as many lines as it takes.
    bool breakWord(std::string_view word) {
        size_t start = 0;
        while (start < word.size()) {
            size_t end = start;
            size_t fits = start;
            while (end < word.size()) {
                end = std::min(word.size(), end + charLength(static_cast<unsigned char>(word[end])));
                if (width_of_(word.substr(start, end - start)) > width_) break;
                fits = end;
            }
            // At least one character a line, however narrow the box.
            if (fits == start) fits = end;
            line_ = word.substr(start, fits - start);
            line_width_ = width_of_(line_);
            start = fits;
            if (start < word.size() && (!finishLine() || full())) return false;
        }
        return true;
    }

    // Ends the last line with an ellipsis, dropping characters until it fits.
    void cut() {
        out_.cut = true;
        if (!line_.empty() && !full()) out_.lines.push_back(std::move(line_));
        if (out_.lines.empty()) out_.lines.emplace_back();
        std::string& last = out_.lines.back();
        while (!last.empty() && width_of_(std::string(last) + std::string(kEllipsis)) > width_)
            last.erase(lastCharStart(last));
        while (!last.empty() && last.back() == ' ') last.pop_back();
        last += kEllipsis;
    }

    const float width_;
    const int max_lines_;
    const TextMeasure& width_of_;
    TextLines out_;
    std::string line_;
    float line_width_ = 0.0f;
};

}  // namespace

TextLines layoutText(std::string_view text, float width, int max_lines, const TextMeasure& width_of) {
    Wrapper wrapper(width, max_lines, width_of);
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view p =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!wrapper.paragraph(p)) return wrapper.take(true);
        if (end == std::string_view::npos) return wrapper.take(false);
        start = end + 1;
    }
}

}  // namespace golazor
