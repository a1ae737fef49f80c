#pragma once

#include <cstdint>
#include <vector>

namespace golazor {

/// The pairs of colliders that overlap, from one physics step to the next, and what began or
/// stopped in a step. A collider is known by its serial, given in the order colliders were made,
/// so everything here comes out in the same order on every run.
class ContactBook {
  public:
    /// A pair of serials, the lower one first.
    static uint64_t key(uint32_t a, uint32_t b);
    static uint32_t lower(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
    static uint32_t higher(uint64_t key) { return static_cast<uint32_t>(key & 0xffffffffu); }

    struct Changes {
        /// Pairs that began overlapping, in key order.
        std::vector<uint64_t> entered;
        /// Pairs that stopped overlapping, in key order.
        std::vector<uint64_t> exited;
    };

    /// Takes the pairs overlapping at the end of a step and the pairs that met only inside it (a
    /// fast collider passed through); a pair of the second kind is in both lists of `out`. Both
    /// inputs are sorted in place and `overlapping` is handed back holding the last step's pairs,
    /// so a caller that keeps its lists makes no allocation once they have grown.
    void advance(std::vector<uint64_t>& overlapping, std::vector<uint64_t>& passed, Changes& out);
    /// Forgets every pair of a collider that left the world, reporting no exit.
    void forget(uint32_t serial);
    /// Pairs overlapping after the last step.
    const std::vector<uint64_t>& overlapping() const { return current_; }

  private:
    std::vector<uint64_t> current_;  // sorted, no repeats
};

}  // namespace golazor
