#include "server/rankd_rules.h"

#include <utf8proc.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace rankd {
namespace {

// Each limit keeps every run the game can make, measured with the game's own players (the bots of
// the headless runner, 40 to 100 seeds a mode) and given a wide margin, since a person may play
// better than a bot.
//
// Classic: goals of one match. A match lasts 4 minutes of clock, 5 with the rewarded extra minute,
// and aiming slows the clock, so a match takes at least that long. The bot scores at most 6 goals
// in 4 minutes (one in 40 s); 5 s a goal is eight times as fast, and 60 goals fill 5 minutes at it.
// Endless: kilometres of one run; a kilometre is one course section passed. The bot covers one in
// 6 s of the run's timer (30 km in 191 s at best); 1 s a kilometre is six times as fast, and
// 10,000 km would take the bot 17 hours.
// Inferno: whole seconds of the fight, negated. The fight's timer counts scaled time (it stands
// still while paused and counts a tenth in slow motion), so it never runs ahead of the clock: the
// seconds are also seconds of play. Five hits bring the boss down, each with an asteroid that has
// to roll up to the player first; the bot's wins take 16 to 61 s (16 s at best over 100 seeds).
// A third of the fastest win, 5 s, keeps every win a player can make; a day is the longest run.
constexpr std::array<StatisticRule, 3> kStatistics{{
    {"Classic_month", 0, 60, 5.0, "No Classic match ends with ", " goals"},
    {"Endless_month", 0, 10000, 1.0, "No Endless run reaches ", " kilometres"},
    {"Inferno_month", -86400, -5, 1.0, "No Inferno fight is won in ", " seconds"},
}};

constexpr std::size_t kNameMin = 3;
constexpr std::size_t kNameMax = 25;

// A display name's characters, after NFC: every code point of valid UTF-8, none of the kinds that
// cannot be told apart on a leaderboard. Unicode's own tables say which is which.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& points) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t point = 0;
        utf8proc_ssize_t used = utf8proc_iterate(bytes, left, &point);
        if (used <= 0 || !utf8proc_codepoint_valid(point)) return false;
        points.push_back(static_cast<char32_t>(point));
        bytes += used;
        left -= used;
    }
    return true;
}

std::string encodeUtf8(const std::vector<char32_t>& points, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        utf8proc_uint8_t bytes[4];
        utf8proc_ssize_t size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(points[i]), bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    }
    return out;
}

// The text in NFC, or none when it is not valid UTF-8.
std::optional<std::string> mapped(std::string_view text, int options) {
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t size = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
        &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | options));
    if (size < 0) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
    std::free(out);
    return result;
}

utf8proc_category_t categoryOf(char32_t point) {
    return utf8proc_category(static_cast<utf8proc_int32_t>(point));
}

bool isSpace(char32_t point) {
    return categoryOf(point) == UTF8PROC_CATEGORY_ZS;
}

// Characters no player can see or tell apart: controls, format marks (the tag characters among
// them), private use, unassigned code points and noncharacters, line and paragraph separators,
// and the default-ignorable ones that show nothing (the grapheme joiner, the Hangul fillers).
bool isShowable(char32_t point) {
    switch (categoryOf(point)) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return false;
        default:
            return !utf8proc_get_property(static_cast<utf8proc_int32_t>(point))->ignorable;
    }
}

// Whether the character leaves a mark of its own: not a space, not a mark set on another
// character, not the braille pattern with no dots (which shows as a blank).
bool isVisible(char32_t point) {
    constexpr char32_t kBrailleBlank = 0x2800;
    switch (categoryOf(point)) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
            return false;
        default:
            return point != kBrailleBlank;
    }
}

ApiError nameError(std::string code, std::string message) {
    return ApiError{400, std::move(code), std::move(message)};
}

}  // namespace

// Reckoned from the days since 1970, not with gmtime_r: that takes the C library's time zone lock,
// and every leaderboard read asks for the month.
std::string periodOf(std::int64_t unix_seconds) {
    using namespace std::chrono;
    year_month_day date{floor<days>(sys_seconds{seconds{unix_seconds}})};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()));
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
    // Inferno values are negated times; the player knows the time.
    const std::int64_t shown = rule.min_value < 0 ? -value : value;
    return ApiError{400, "value_out_of_range",
                    std::string(rule.refusal) + std::to_string(shown) + std::string(rule.unit) + "."};
}

std::string displayNameKey(std::string_view text) {
    // Full case folding of the NFC text ("STRASSE" and "straße" are one name), with every run of
    // spaces one plain space, so a name cannot be taken again with a different space in it.
    std::string folded = mapped(text, UTF8PROC_CASEFOLD).value_or(std::string(text));
    std::vector<char32_t> points;
    if (!decodeUtf8(folded, points)) return folded;
    std::string key;
    bool in_space = false;
    for (char32_t point : points) {
        if (isSpace(point)) {
            if (!in_space) key.push_back(' ');
            in_space = true;
            continue;
        }
        in_space = false;
        key += encodeUtf8({point}, 0, 1);
    }
    return key;
}

std::optional<ApiError> checkDisplayName(std::string_view typed, DisplayName& name) {
    std::optional<std::string> composed = mapped(typed, 0);
    std::vector<char32_t> points;
    if (!composed || !decodeUtf8(*composed, points))
        return nameError("name_invalid_text", "The name is not valid UTF-8 text.");
    std::size_t begin = 0, end = points.size();
    while (begin < end && isSpace(points[begin])) ++begin;
    while (end > begin && isSpace(points[end - 1])) --end;
    bool visible = false;
    for (std::size_t i = begin; i < end; ++i) {
        if (!isShowable(points[i])) {
            return nameError("name_not_printable", "The name holds a character that cannot be shown.");
        }
        visible = visible || isVisible(points[i]);
    }
    if (end - begin < kNameMin) return nameError("name_too_short", "The name needs at least 3 characters.");
    if (end - begin > kNameMax) return nameError("name_too_long", "The name may have at most 25 characters.");
    if (!visible) return nameError("name_blank", "The name needs a letter, digit or sign that shows.");
    name.text = encodeUtf8(points, begin, end);
    name.key = displayNameKey(name.text);
    return std::nullopt;
}

}  // namespace rankd
