/*
 * Turns each step's touching pairs into what began and what stopped, by set differences against
 * the pairs kept from the step before. These and the binary searches need sorted lists without
 * repeats, so both inputs are sorted first. A forgotten pair that still overlaps counts as entered
 * again.
 */
#include "platform/physics/contact_book.h"

#include <algorithm>
#include <iterator>

namespace golazor {
namespace {

void sortUnique(std::vector<uint64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace

uint64_t ContactBook::key(uint32_t a, uint32_t b) {
    // Either order gives one key: (7, 3) and (3, 7) both become 3 << 32 | 7.
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

void ContactBook::advance(std::vector<uint64_t>& overlapping, std::vector<uint64_t>& passed, Changes& out) {
    sortUnique(overlapping);
    sortUnique(passed);
    out.entered.clear();
    out.exited.clear();
    std::set_difference(overlapping.begin(), overlapping.end(), current_.begin(), current_.end(),
                        std::back_inserter(out.entered));
    std::set_difference(current_.begin(), current_.end(), overlapping.begin(), overlapping.end(),
                        std::back_inserter(out.exited));
    // A pair that met only inside the step, and neither before nor after it, is entered and left.
    bool through = false;
    for (uint64_t k : passed) {
        if (std::binary_search(current_.begin(), current_.end(), k) ||
            std::binary_search(overlapping.begin(), overlapping.end(), k))
            continue;
        out.entered.push_back(k);
        out.exited.push_back(k);
        through = true;
    }
    if (through) {
        std::sort(out.entered.begin(), out.entered.end());
        std::sort(out.exited.begin(), out.exited.end());
    }
    // Comes last because everything above compares with the previous step's pairs.
    current_.swap(overlapping);
}

void ContactBook::forget(uint32_t serial) {
    std::erase_if(current_, [serial](uint64_t k) { return lower(k) == serial || higher(k) == serial; });
}

}  // namespace golazor
