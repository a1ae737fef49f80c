#include "server/rankd_rules.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace rankd {
namespace {

// Classic: goals of a match of at most 5 minutes, and a goal takes a round of passes and a kick.
// Endless: one kilometre is one course section passed. Inferno: whole seconds of a run, negated;
// the boss cannot be beaten in under half a minute.
constexpr std::array<StatisticRule, 3> kStatistics{{
    {"Classic_month", 0, 60, 5.0},
    {"Endless_month", 0, 10000, 1.0},
    {"Inferno_month", -86400, -30, 1.0},
}};

constexpr std::size_t kNameMin = 3;
constexpr std::size_t kNameMax = 25;

// Decodes `text` as UTF-8 into code points; false on a malformed sequence.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& points) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xe  ? 2
                    : (lead >> 3) == 0x1e ? 3
                                          : -1;
        if (extra < 0) return false;
        char32_t point = extra == 0 ? lead : lead & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) return false;
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3f);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (point < kMinimum[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        points.push_back(point);
        i += extra + 1;
    }
    return true;
}

void appendUtf8(char32_t point, std::string& out) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    }
}

// Control characters, the line and paragraph separators and the invisible format marks.
bool isPrintable(char32_t point) {
    if (point < 0x20 || (point >= 0x7f && point < 0xa0)) return false;
    if (point == 0xad || (point >= 0x200b && point <= 0x200f) || (point >= 0x2028 && point <= 0x202e))
        return false;
    if ((point >= 0x2060 && point <= 0x206f) || point == 0xfeff || (point >= 0xfff9 && point <= 0xfffb))
        return false;
    return true;
}

bool isSpace(char32_t point) {
    return point == ' ' || point == 0xa0 || point == 0x3000;
}

// Lower case for the Latin letters players type: ASCII, Latin-1 and Latin Extended-A. Other
// scripts compare as typed.
char32_t foldCase(char32_t point) {
    if (point >= 'A' && point <= 'Z') return point + 0x20;
    if (point >= 0xc0 && point <= 0xde && point != 0xd7) return point + 0x20;
    if (point == 0x178) return 0xff;  // Ÿ, whose small letter is in Latin-1
    if (point >= 0x100 && point <= 0x17f && point != 0x130 && point != 0x138 && point != 0x149) {
        bool odd_lower = (point >= 0x139 && point <= 0x148) || (point >= 0x179 && point <= 0x17e);
        if (odd_lower) return (point % 2 == 1) ? point + 1 : point;
        return (point % 2 == 0) ? point + 1 : point;
    }
    return point;
}

ApiError nameError(std::string code, std::string message) {
    return ApiError{400, std::move(code), std::move(message)};
}

}  // namespace

std::string periodOf(std::int64_t unix_seconds) {
    std::time_t time = static_cast<std::time_t>(unix_seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", utc.tm_year + 1900, utc.tm_mon + 1);
    return text;
}

bool isPeriod(std::string_view text) {
    if (text.size() != 7 || text[4] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    int month = (text[5] - '0') * 10 + (text[6] - '0');
    return month >= 1 && month <= 12;
}

bool isGameId(std::string_view text) {
    auto allowed = [](char c, bool first) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (!first && (c == '-' || c == '_'));
    };
    if (text.empty() || text.size() > 32) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!allowed(text[i], i == 0)) return false;
    }
    return true;
}

const StatisticRule* findStatistic(std::string_view name) {
    for (const StatisticRule& rule : kStatistics) {
        if (rule.name == name) return &rule;
    }
    return nullptr;
}

std::int64_t playSecondsFor(const StatisticRule& rule, std::int64_t value) {
    return static_cast<std::int64_t>(std::ceil(std::abs(static_cast<double>(value)) * rule.seconds_per_unit));
}

std::optional<ApiError> checkValue(const StatisticRule& rule, std::int64_t value) {
    if (value >= rule.min_value && value <= rule.max_value) return std::nullopt;
    std::string name(rule.name);
    return ApiError{400, "value_out_of_range",
                    "The value " + std::to_string(value) + " of " + name +
                        " is outside what a run can make (" + std::to_string(rule.min_value) + " to " +
                        std::to_string(rule.max_value) + ")."};
}

std::optional<ApiError> checkDisplayName(std::string_view typed, DisplayName& name) {
    std::vector<char32_t> points;
    if (!decodeUtf8(typed, points))
        return nameError("name_invalid_text", "The name is not valid UTF-8 text.");
    std::size_t begin = 0, end = points.size();
    while (begin < end && isSpace(points[begin])) ++begin;
    while (end > begin && isSpace(points[end - 1])) --end;
    for (std::size_t i = begin; i < end; ++i) {
        if (!isPrintable(points[i])) {
            return nameError("name_not_printable", "The name holds a character that cannot be shown.");
        }
    }
    if (end - begin < kNameMin) return nameError("name_too_short", "The name needs at least 3 characters.");
    if (end - begin > kNameMax) return nameError("name_too_long", "The name may have at most 25 characters.");
    name.text.clear();
    name.key.clear();
    for (std::size_t i = begin; i < end; ++i) {
        appendUtf8(points[i], name.text);
        appendUtf8(foldCase(points[i]), name.key);
    }
    return std::nullopt;
}

}  // namespace rankd
