#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace golazor {

/// How deep lists and objects may nest in a JSON file the game reads. The scene files nest a few
/// dozen levels; text nested far deeper is refused while it is read, before anything walks it.
constexpr int kMaxJsonDepth = 256;

/// Reads a JSON file: a scene, a template, preferences or a script. Throws LoadError naming the
/// path when it is missing or is not a regular file (a folder, a FIFO: refused before it is
/// opened), cannot be read, is not valid JSON (a number too large for a double included), or
/// nests deeper than kMaxJsonDepth.
nlohmann::json readJsonDocument(const std::string& path);

}  // namespace golazor
