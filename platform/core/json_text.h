#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace golazor {

/// A short text of a value for an error message: at most `max_chars` characters (then "..."),
/// written without following nesting far, so a value from a file of any size or depth is safe to
/// show.
std::string jsonBrief(const nlohmann::json& value, std::size_t max_chars = 80);

}  // namespace golazor
