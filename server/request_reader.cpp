#include "server/request_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rankd {

bool sameLetters(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

namespace {

using State = ReadRequest::State;
using Fields = std::vector<std::pair<std::string_view, std::string_view>>;

// A chunk's size line: a few hex digits and perhaps an extension nobody needs.
constexpr std::size_t kChunkLineMax = 256;
// Chunks of one byte each, with their size lines, still fit in this many bytes per body byte.
constexpr std::size_t kChunkFramingFactor = 8;

ReadRequest refusal(int status, const char* code, const char* message) {
    ReadRequest read;
    read.state = State::refused;
    read.status = status;
    read.code = code;
    read.message = message;
    return read;
}

ReadRequest unreadable() {
    return refusal(400, "bad_request", "The request could not be read.");
}
ReadRequest tooLarge() {
    return refusal(413, "payload_too_large", "The request is too large.");
}
ReadRequest headTooLarge() {
    return refusal(431, "headers_too_large", "The request's headers are too large.");
}

std::string_view withoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool isTokenChar(char c) {
    static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kMarks.find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Field values hold visible text, spaces and tabs; a lone CR or NUL in one is an attempt to make
// two programs read two different requests.
bool isFieldValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

bool isRequestLine(std::string_view line) {
    std::size_t first = line.find(' ');
    std::size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last) return false;
    std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, last - first - 1);
    std::string_view version = line.substr(last + 1);
    bool plain_target = !target.empty() && std::none_of(target.begin(), target.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    return isToken(method) && plain_target && (version == "HTTP/1.1" || version == "HTTP/1.0");
}

// Header lines from `at` up to the blank line that ends them, within `window` and at most
// `max_lines` of them. Leaves `at` after the blank line. Incomplete means more bytes are needed.
ReadRequest readFields(std::string_view window, bool window_full, std::size_t max_lines, std::size_t& at,
                       Fields& fields) {
    for (;;) {
        std::size_t end = window.find('\n', at);
        if (end == std::string_view::npos) return window_full ? headTooLarge() : ReadRequest{};
        std::string_view line = withoutCr(window.substr(at, end - at));
        at = end + 1;
        if (line.empty()) break;
        if (fields.size() >= max_lines) return headTooLarge();
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return unreadable();
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        // A name with a space before its colon, or a line folded onto the one before, is read
        // differently by different programs: refused.
        if (!isToken(name) || !isFieldValue(value)) return unreadable();
        fields.emplace_back(name, value);
    }
    ReadRequest done;
    done.state = State::complete;
    return done;
}

// A whole number of decimal digits that fits 64 bits; none for anything else.
std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

struct Framing {
    std::optional<std::uint64_t> length;
    bool chunked = false;
    bool expects_continue = false;
};

// How the body is framed, or the refusal of a framing the game never sends.
ReadRequest readFraming(const Fields& fields, const RequestLimits& limits, Framing& framing) {
    bool seen_length = false;
    bool seen_transfer = false;
    for (const auto& [name, value] : fields) {
        if (sameLetters(name, "content-length")) {
            if (seen_length) return unreadable();
            seen_length = true;
            framing.length = decimal(value);
            if (!framing.length) return unreadable();
            if (*framing.length > limits.body) return tooLarge();
        } else if (sameLetters(name, "transfer-encoding")) {
            if (seen_transfer) return unreadable();
            seen_transfer = true;
            framing.chunked = sameLetters(value, "chunked");
            if (!framing.chunked) {
                return refusal(415, "unsupported_encoding", "The service reads only uncompressed requests.");
            }
        } else if (sameLetters(name, "content-encoding") && !sameLetters(value, "identity")) {
            return refusal(415, "unsupported_encoding", "The service reads only uncompressed requests.");
        } else if (sameLetters(name, "expect")) {
            framing.expects_continue = sameLetters(value, "100-continue");
        }
    }
    // Both framings at once is how a request is smuggled past a proxy that reads the other one.
    if (seen_length && seen_transfer) return unreadable();
    ReadRequest done;
    done.state = State::complete;
    return done;
}

// The hex size at the start of a chunk's size line; none when it is not one.
std::optional<std::uint64_t> chunkSize(std::string_view line) {
    std::string_view digits = trimmed(line.substr(0, line.find(';')));
    if (digits.empty() || digits.size() > 16) return std::nullopt;
    std::uint64_t size = 0;
    for (char c : digits) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        size = size * 16 + static_cast<std::uint64_t>(digit);
    }
    return size;
}

// Joins the chunks from `at`, refusing the body as soon as it passes the limit; leaves `at` after
// the trailers.
ReadRequest readChunks(std::string_view input, const RequestLimits& limits, std::size_t& at,
                       std::string& body) {
    std::size_t framing_max = kChunkFramingFactor * limits.body + kChunkLineMax;
    std::string_view window = input.substr(0, std::min(input.size(), at + framing_max));
    bool window_full = input.size() > window.size();
    ReadRequest more = window_full ? tooLarge() : ReadRequest{};
    for (;;) {
        std::size_t end = window.find('\n', at);
        if (end == std::string_view::npos) return window.size() - at > kChunkLineMax ? unreadable() : more;
        std::string_view line = withoutCr(window.substr(at, end - at));
        std::optional<std::uint64_t> size = chunkSize(line);
        if (line.size() > kChunkLineMax || !size) return unreadable();
        if (*size > limits.body - body.size()) return tooLarge();
        std::size_t data = end + 1;
        if (*size == 0) {
            at = data;
            Fields trailers;
            ReadRequest read = readFields(window, window_full, limits.header_lines, at, trailers);
            return read.state == State::incomplete && window_full ? tooLarge() : read;
        }
        std::size_t after = data + static_cast<std::size_t>(*size);
        if (window.size() < after + 2) {
            if (window.size() > after && window[after] != '\r' && window[after] != '\n') return unreadable();
            return more;
        }
        std::size_t next = window[after] == '\n' ? after + 1 : window[after + 1] == '\n' ? after + 2 : 0;
        if (next == 0) return unreadable();
        body.append(window.substr(data, *size));
        at = next;
    }
}

// Everything but the framing, which the plain form states once as a Content-Length.
std::string plainForm(std::string_view request_line, const Fields& fields, const std::string& body) {
    std::string plain(request_line);
    plain += "\r\n";
    for (const auto& [name, value] : fields) {
        if (sameLetters(name, "content-length") || sameLetters(name, "transfer-encoding") ||
            sameLetters(name, "expect"))
            continue;
        plain.append(name).append(": ").append(value).append("\r\n");
    }
    plain += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    plain += body;
    return plain;
}

}  // namespace

ReadRequest readRequest(std::string_view input, const RequestLimits& limits) {
    // Blank lines before a request are allowed, and skipped.
    std::size_t start = 0;
    while (start < input.size() && start < limits.head && (input[start] == '\r' || input[start] == '\n'))
        ++start;
    std::string_view window = input.substr(0, std::min(input.size(), start + limits.head));
    bool window_full = input.size() >= start + limits.head;
    std::size_t line_end = window.find('\n', start);
    std::size_t line_size = (line_end == std::string_view::npos ? window.size() : line_end) - start;
    if (line_size > limits.request_line) {
        return refusal(414, "uri_too_long", "The address of the request is too long.");
    }
    if (line_end == std::string_view::npos) return window_full ? headTooLarge() : ReadRequest{};
    std::string_view request_line = withoutCr(window.substr(start, line_end - start));
    if (!isRequestLine(request_line)) return unreadable();

    std::size_t at = line_end + 1;
    Fields fields;
    ReadRequest read = readFields(window, window_full, limits.header_lines, at, fields);
    if (read.state != State::complete) return read;
    Framing framing;
    read = readFraming(fields, limits, framing);
    if (read.state != State::complete) return read;

    std::string body;
    if (framing.chunked) {
        read = readChunks(input, limits, at, body);
    } else if (framing.length) {
        auto length = static_cast<std::size_t>(*framing.length);
        read.state = input.size() - at >= length ? State::complete : State::incomplete;
        if (read.state == State::complete) body.assign(input.substr(at, length));
        at += length;
    }
    if (read.state == State::incomplete) read.expects_continue = framing.expects_continue;
    if (read.state != State::complete) return read;
    read.consumed = at;
    read.plain = plainForm(request_line, fields, body);
    return read;
}

}  // namespace rankd
