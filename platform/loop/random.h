#pragma once

#include <cstdint>
#include <random>

namespace golazor {

/// The game's one random generator, owned by the engine. A given seed yields the same draws on every
/// run and every machine: the mapping from raw draws to ranges is our own, not a library distribution.
class Random {
  public:
    explicit Random(uint32_t seed = 0);

    /// Restarts the sequence of draws from `seed`.
    void seed(uint32_t seed);
    /// A whole number in [a, b): b is never returned; gives a when b <= a.
    int range(int a, int b);
    /// A float between a and b with both ends included; gives a when a == b, and works when b < a.
    float range(float a, float b);
    /// A float in [0, 1], both ends included.
    float value();

  private:
    uint32_t draw();

    std::mt19937 engine_;
};

}  // namespace golazor
