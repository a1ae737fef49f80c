#pragma once
// Random tickets and the keyed hashes the ranking service stores instead of secrets.

#include <cstddef>
#include <string>
#include <string_view>

namespace rankd {

/// `count` bytes from the system's cryptographic generator; throws when it fails.
std::string randomBytes(std::size_t count);
/// Lower-case hexadecimal text of `bytes` (two characters a byte).
std::string toHex(std::string_view bytes);
/// SHA-256 of `data`, 32 raw bytes.
std::string sha256(std::string_view data);
/// HMAC-SHA-256 of `data` under `key`, 32 raw bytes.
std::string hmacSha256(std::string_view key, std::string_view data);

}  // namespace rankd
