#include "platform/loop/random.h"

namespace golazor {

Random::Random(uint32_t seed) : engine_(seed) {}

void Random::seed(uint32_t seed) {
    engine_.seed(seed);
}

uint32_t Random::draw() {
    return static_cast<uint32_t>(engine_());
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // The span can reach 2^32 - 1 (INT_MIN to INT_MAX), so it is computed in 64 bits. The draw is
    // scaled by a widening multiply; the draws that would make low results more likely are rejected.
    auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    uint64_t scaled = static_cast<uint64_t>(draw()) * span;
    auto low = static_cast<uint32_t>(scaled);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            scaled = static_cast<uint64_t>(draw()) * span;
            low = static_cast<uint32_t>(scaled);
        }
    }
    return static_cast<int>(a + static_cast<int64_t>(scaled >> 32));
}

float Random::range(float a, float b) {
    if (a == b) return a;
    // Dividing by 2^32 - 1 lets t reach exactly 0 and 1. Mixing the two ends (rather than a + (b - a) * t)
    // lands exactly on a and on b there, and doubles keep b - a from overflowing for huge floats.
    double t = draw() / 4294967295.0;
    double mixed = static_cast<double>(a) * (1.0 - t) + static_cast<double>(b) * t;
    // Both ends are floats, so rounding the mix to float cannot step past either of them.
    return static_cast<float>(mixed);
}

float Random::value() {
    return range(0.0f, 1.0f);
}

}  // namespace golazor
