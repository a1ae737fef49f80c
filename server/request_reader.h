#pragma once
// Reads one HTTP/1.1 request out of the bytes a connection has received so far, with hard limits
// counted as the bytes arrive: a request that breaks one is refused before the rest of it is read,
// whatever its framing. A complete request comes out in one plain form (Content-Length, no chunks,
// no Expect) for the HTTP library to parse, so the library never reads from the network itself.

#include <cstddef>
#include <string>
#include <string_view>

namespace rankd {

struct RequestLimits {
    std::size_t request_line = 4096;  ///< bytes of the first line ("GET /v1/leaderboard?... HTTP/1.1")
    std::size_t head = 16384;         ///< bytes of the request line and every header line together
    std::size_t header_lines = 64;    ///< header lines, chunk trailers included
    std::size_t body = 8192;          ///< bytes of the body once its chunks are joined
};

struct ReadRequest {
    enum class State { incomplete, complete, refused };
    State state = State::incomplete;
    /// Complete: bytes of the input the request took (what follows belongs to the next one).
    std::size_t consumed = 0;
    /// Complete: the request in plain form.
    std::string plain;
    /// Incomplete: the head is read and asks for "100 Continue" before its body is sent.
    bool expects_continue = false;
    /// Refused: the answer's status, error code and sentence for the player.
    int status = 0;
    std::string code;
    std::string message;
};

/// True when `text` is `lower` (small letters) in any case, as header names compare.
bool sameLetters(std::string_view text, std::string_view lower);

/// The first request in `input`, the bytes received and not yet consumed. Pure: call it again with
/// more bytes until it is complete or refused.
ReadRequest readRequest(std::string_view input, const RequestLimits& limits);

}  // namespace rankd
