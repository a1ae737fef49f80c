#pragma once

#include <string>
#include <string_view>

namespace golazor {

/// Rounds half to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. Saturates at the int range; NaN gives 0.
int roundHalfEven(float value);

/// The whole part, truncated toward zero like a float-to-int cast, but saturating at the int range
/// instead of overflowing; NaN gives 0.
int wholePart(float value);

/// A float as text: at most 7 significant digits, no trailing zeros, no decimal point for whole values
/// ("3", "0.7", "-1.5"); exponent form outside 1E-05..9999999 ("1E+07", "1.5E-05"); "NaN", "Infinity",
/// "-Infinity"; negative zero is written "0".
std::string floatText(float value);

/// The clock format "{0:00}:{1:00}": each number with at least two digits, after its sign
/// (4, 5 -> "04:05"; 125, 0 -> "125:00"; -1, 7 -> "-01:07").
std::string clockText(int first, int second);

/// Replaces every occurrence of `from` by `to`, left to right, never rescanning inserted text.
/// An empty `from` leaves the text as it is.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

/// Escapes a UTF-8 text for the query of a web address, byte by byte: a space becomes "+", letters,
/// digits and - . _ ~ ( ) * stay, every other byte becomes "%xx" in lower-case hex.
std::string escapeUrl(std::string_view text);

}  // namespace golazor
