#pragma once

#include <string>

namespace golazor {

/// The id kept in `path`: read when the file holds a well-formed one, otherwise a new random
/// (version 4) UUID written there, readable and writable by the owner only.
std::string loadOrCreateDeviceId(const std::string& path);
/// True for the form of the ids we write: 8-4-4-4-12 hexadecimal digits.
bool isDeviceId(const std::string& text);

}  // namespace golazor
