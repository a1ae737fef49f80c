/*
 * Pins the exact results of small conversion helpers: floats to int, numbers to text, text
 * replacement and URL escaping. Each test walks a table that pairs inputs with literal results, so
 * a new case is one more row. The rows concentrate on the edges: ties, the ends of the int range,
 * infinities, NaN, empty strings and non-ASCII bytes.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace golazor::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct RoundCase {
    float value;
    int rounded;
};

TEST(TextTest, RoundHalfEvenGoesToTheEvenNeighbourOnTiesOnly) {
    // The values next to 2.5 are its neighbouring floats, so only an exact tie may go to the even
    // side. 8388607.5 is such a tie: 8388607 is odd, so it becomes 8388608. Values beyond int
    // saturate, and NaN gives 0.
    const RoundCase cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-3.5f, -4},
        {2.4999998f, 2},
        {2.5000002f, 3},
        {-2.6f, -3},
        {-2.4f, -2},
        {8388607.5f, 8388608},
        {1e10f, INT_MAX},
        {-1e10f, INT_MIN},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {kNaN, 0},
    };
    for (const RoundCase& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

TEST(TextTest, WholePartTruncatesTowardZeroAndSaturates) {
    // 2147483520 is the largest float below 2^31; the next one is 2^31 itself, one more than
    // INT_MAX. Casting that, an infinity or NaN to int is undefined in C++, so the range must be
    // checked before the cast.
    const RoundCase cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.99999994f, 0},
        {-0.5f, 0},
        {2147483520.0f, 2147483520},
        {2147483648.0f, INT_MAX},
        {1e20f, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {-1e20f, INT_MIN},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {kNaN, 0},
    };
    for (const RoundCase& c : cases) EXPECT_EQ(wholePart(c.value), c.rounded) << c.value;
}

TEST(TextTest, FloatTextKeepsSevenSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        float value;
        const char* text;
    };
    // Negative zero is written "0": a player never needs to see the sign of a zero.
    const Case cases[] = {
        {0.70000005f, "0.7"},
        {3.0f, "3"},
        {100.0f, "100"},
        {1.5f, "1.5"},
        {-0.25f, "-0.25"},
        {1.0f / 3.0f, "0.3333333"},
        {123456.7f, "123456.7"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {12345678.0f, "1.234568E+07"},
        {1e7f, "1E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {1.5e-5f, "1.5E-05"},
        {-0.0f, "0"},
        {0.0f, "0"},
        {3.4028235e38f, "3.402823E+38"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.text;
}

TEST(TextTest, ClockTextPadsEachNumberToTwoDigitsAfterItsSign) {
    struct Case {
        int first;
        int second;
        const char* text;
    };
    // Padding counts digits without the sign, so -1 becomes -01, and longer numbers are not cut.
    // INT_MIN has no positive counterpart in int, so negating it as an int would overflow.
    const Case cases[] = {
        {4, 5, "04:05"},
        {125, 0, "125:00"},
        {0, 0, "00:00"},
        {10, 59, "10:59"},
        {-1, 7, "-01:07"},
        {3, -12, "03:-12"},
        {INT_MIN, INT_MAX, "-2147483648:2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(clockText(c.first, c.second), c.text);
}

TEST(TextTest, ReplaceAllReplacesEachOccurrenceOnce) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    };
    // Matches are taken from the left without overlap: in "aaa" the first two letters become "b"
    // and the last stays, giving "ba". An empty search text leaves the input unchanged.
    const Case cases[] = {
        {"+-+v", "+", "\xF0\x9F\x9F\xA9", "\xF0\x9F\x9F\xA9-\xF0\x9F\x9F\xA9v"},
        // Text put in is never scanned again, so this ends.
        {"aa", "a", "aa", "aaaa"},
        {"aaa", "aa", "b", "ba"},
        {"Info/Steps", "/Steps", "", "Info"},
        {"no match", "x", "y", "no match"},
        {"empty from", "", "y", "empty from"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.result) << c.text;
}

TEST(TextTest, EscapeUrlWritesBytesOutsideTheSafeSetInLowerCaseHex) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Escaping works byte by byte, so a three-byte UTF-8 character gives three escapes. A space
    // becomes "+", which is why a real plus sign has to be written %2b. Bytes from 0x80 up are
    // negative where char is signed and must be treated as unsigned to give two hex digits.
    const Case cases[] = {
        {"\xE2\x9A\xBD 2/3", "%e2%9a%bd+2%2f3"},
        {"a b", "a+b"},
        {"#", "%23"},
        {"\xE2\x9C\xB8", "%e2%9c%b8"},
        {"line\nbreak", "line%0abreak"},
        {"\xF0\x9F\x9F\xA9", "%f0%9f%9f%a9"},
        {"AZaz09-._~()*", "AZaz09-._~()*"},
        {"@&;:<=>?\"'/\\!#%+$,{}|^[]`",
         "%40%26%3b%3a%3c%3d%3e%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"\x7F\x01", "%7f%01"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeUrl(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace golazor::test
