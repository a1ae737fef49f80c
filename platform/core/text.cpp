#include "platform/core/text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace golazor {
namespace {

// 2^31 is exact as a float and as a double, so comparisons against it do not round.
constexpr double kIntLimit = 2147483648.0;

// Whole-valued doubles only; values out of range stick to the nearest end.
int saturatingInt(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= kIntLimit) return INT_MAX;
    if (whole <= -kIntLimit) return INT_MIN;
    return static_cast<int>(whole);
}

std::string atLeastTwoDigits(int number) {
    const long long magnitude = std::llabs(static_cast<long long>(number));
    const char* sign = number < 0 ? "-" : "";
    const char* pad = magnitude < 10 ? "0" : "";
    return std::string(sign) + pad + std::to_string(magnitude);
}

bool keptInUrl(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return true;
    if (byte >= 'a' && byte <= 'z') return true;
    if (byte >= 'A' && byte <= 'Z') return true;
    return std::string_view("-._~()*").find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

int roundHalfEven(float value) {
    // The fractional part of a float is exact in a double, so the tie test below is exact too.
    double below = std::floor(static_cast<double>(value));
    double fraction = static_cast<double>(value) - below;
    if (fraction > 0.5) return saturatingInt(below + 1.0);
    if (fraction < 0.5) return saturatingInt(below);
    bool below_is_even = std::fmod(below, 2.0) == 0.0;
    return saturatingInt(below_is_even ? below : below + 1.0);
}

int wholePart(float value) {
    return saturatingInt(std::trunc(static_cast<double>(value)));
}

std::string floatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
    // Negative zero would otherwise come out as "-0".
    if (value == 0.0f) return "0";
    // The general format with precision 7 drops trailing zeros and switches to the exponent form
    // below 1E-05 and from 1E+07 on, which is the game's rule; only the letter needs upper case.
    char buffer[32];
#ifdef __EMSCRIPTEN__
    // The browser toolchain's C++ library has no to_chars for floats; "%.7G" is the same format.
    std::snprintf(buffer, sizeof(buffer), "%.7G", static_cast<double>(value));
    return buffer;
#else
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    if (std::size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
#endif
}

std::string clockText(int first, int second) {
    return atLeastTwoDigits(first) + ":" + atLeastTwoDigits(second);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t at = text.find(from);
    while (at != std::string::npos) {
        text.replace(at, from.size(), to);
        at = text.find(from, at + to.size());
    }
    return text;
}

std::string escapeUrl(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size() * 3);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            escaped += '+';
        } else if (keptInUrl(byte)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0f];
        }
    }
    return escaped;
}

}  // namespace golazor
