#pragma once

#include <string>

namespace golazor {

/// The id kept in `path`: read when the file holds a well-formed one (spaces, line ends and a
/// byte-order mark around it are allowed), otherwise a new random (version 4) UUID written there,
/// readable and writable by the owner only. A symbolic link is never followed: a link, or a file
/// that is there but cannot be read, is left as it is and the game gets an id for this run only.
std::string loadOrCreateDeviceId(const std::string& path);
/// True for the form of the ids we write: 8-4-4-4-12 hexadecimal digits.
bool isDeviceId(const std::string& text);

}  // namespace golazor
