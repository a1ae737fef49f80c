#include "platform/core/json_text.h"

namespace golazor {
namespace {

using nlohmann::json;

// Writes `value` into `out` until it holds more than `limit` characters; nesting below `depth`
// levels is written as "...".
void writeBrief(const json& value, std::string& out, std::size_t limit, int depth) {
    if (out.size() > limit) return;
    if (!value.is_structured()) {
        out += value.dump();
        return;
    }
    const bool list = value.is_array();
    out += list ? '[' : '{';
    if (depth == 0 && !value.empty()) out += "...";
    bool first = true;
    for (auto it = value.begin(); depth > 0 && it != value.end() && out.size() <= limit; ++it) {
        if (!first) out += ", ";
        first = false;
        if (!list) out += json(it.key()).dump() + ": ";
        writeBrief(it.value(), out, limit, depth - 1);
    }
    out += list ? ']' : '}';
}

}  // namespace

std::string jsonBrief(const json& value, std::size_t max_chars) {
    constexpr int kShownDepth = 4;
    std::string out;
    writeBrief(value, out, max_chars, kShownDepth);
    if (out.size() > max_chars) out = out.substr(0, max_chars) + "...";
    return out;
}

}  // namespace golazor
