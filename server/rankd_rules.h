#pragma once
// What the ranking service accepts: statistic names and their limits, monthly periods, display
// names. Every refusal carries a stable code and a sentence for the player.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rankd {

/// A refused request: the HTTP status, a stable code clients may test, and a sentence to show.
struct ApiError {
    int status = 400;
    std::string code;
    std::string message;
};

/// The game the service keeps when it is told of no other: the game's own id.
inline constexpr const char* kDefaultGame = RANKD_DEFAULT_GAME;
/// True for a game id of 1 to 32 characters, small ASCII letters, digits, '-' and '_', starting
/// with a letter or digit.
bool isGameId(std::string_view text);

/// The monthly period ("2026-12") holding the UTC time `unix_seconds`.
std::string periodOf(std::int64_t unix_seconds);
/// True for a period written "YYYY-MM" with a month from 01 to 12.
bool isPeriod(std::string_view text);

/// Limits of one statistic's value. A run's value is the best a run can make; a run of that value
/// takes at least `value * seconds_per_unit` seconds of play (Inferno values are negated times, so
/// their play time is the value's magnitude).
struct StatisticRule {
    std::string_view name;
    std::int64_t min_value;
    std::int64_t max_value;
    double seconds_per_unit;
    /// The refusal of an impossible value, for the player: `refusal`, the number, `unit`.
    std::string_view refusal;
    std::string_view unit;
};

/// The rule of statistic `name`, or none when the game keeps no such statistic.
const StatisticRule* findStatistic(std::string_view name);
/// Seconds of play a run of `value` takes at the least.
std::int64_t playSecondsFor(const StatisticRule& rule, std::int64_t value);
/// Why `value` cannot be a run's value of `rule`, or none when it can.
std::optional<ApiError> checkValue(const StatisticRule& rule, std::int64_t value);

/// A display name as stored (`text`, NFC) and as compared for uniqueness (`key`).
struct DisplayName {
    std::string text;
    std::string key;
};
/// Brings `typed` to NFC, trims spaces at both ends and checks it is 3 to 25 characters that can
/// all be shown, some of them visible; the refusal otherwise.
std::optional<ApiError> checkDisplayName(std::string_view typed, DisplayName& name);
/// The key two names share when players could not tell them apart: NFC, full case folding, every
/// run of spaces one space. Any stored text has one, even a name refused today.
std::string displayNameKey(std::string_view text);

}  // namespace rankd
