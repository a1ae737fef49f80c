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
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

ContactBook::Changes ContactBook::advance(std::vector<uint64_t> overlapping, std::vector<uint64_t> passed) {
    sortUnique(overlapping);
    sortUnique(passed);
    Changes changes;
    std::set_difference(overlapping.begin(), overlapping.end(), current_.begin(), current_.end(),
                        std::back_inserter(changes.entered));
    std::set_difference(current_.begin(), current_.end(), overlapping.begin(), overlapping.end(),
                        std::back_inserter(changes.exited));
    // A pair that met only inside the step, and neither before nor after it, is entered and left.
    std::vector<uint64_t> through;
    for (uint64_t k : passed)
        if (!std::binary_search(current_.begin(), current_.end(), k) &&
            !std::binary_search(overlapping.begin(), overlapping.end(), k))
            through.push_back(k);
    if (!through.empty()) {
        changes.entered.insert(changes.entered.end(), through.begin(), through.end());
        changes.exited.insert(changes.exited.end(), through.begin(), through.end());
        std::sort(changes.entered.begin(), changes.entered.end());
        std::sort(changes.exited.begin(), changes.exited.end());
    }
    current_ = std::move(overlapping);
    return changes;
}

void ContactBook::forget(uint32_t serial) {
    std::erase_if(current_, [serial](uint64_t k) { return lower(k) == serial || higher(k) == serial; });
}

}  // namespace golazor
