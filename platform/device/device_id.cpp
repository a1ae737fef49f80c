#include "platform/device/device_id.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/core/log.h"

namespace golazor {
namespace {

// More than any id file needs; a bigger file is read only this far.
constexpr size_t kMostBytesRead = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A random (version 4) UUID, so two installations never share an account on the ranking service.
std::string newDeviceId() {
    std::random_device source;
    uint32_t words[4] = {source(), source(), source(), source()};
    words[1] = (words[1] & 0xffff0fffu) | 0x00004000u;
    words[2] = (words[2] & 0x3fffffffu) | 0x80000000u;
    char text[37];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%04x%08x", words[0], words[1] >> 16,
                  words[1] & 0xffffu, words[2] >> 16, words[2] & 0xffffu, words[3]);
    return text;
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The first line that holds anything, without a byte-order mark or the spaces around it, as an
// editor or another copy of the game may have left them.
std::string firstWord(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The file's text, or nothing when it exists and cannot be read. A link is never followed, so
// the id can neither come from nor be written to a file somewhere else. A missing file reads
// as empty with `missing` set.
std::optional<std::string> readIdFile(const std::filesystem::path& path, bool& missing, std::string& reason) {
    missing = false;
    // Not blocking, so that a pipe at the path cannot hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        reason = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return missing ? std::optional<std::string>("") : std::nullopt;
    }
    struct stat info {};
    std::string text(kMostBytesRead, '\0');
    ssize_t size = -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
    } else if ((size = ::read(fd, text.data(), text.size())) < 0) {
        reason = std::strerror(errno);
    } else if ((info.st_mode & 077) != 0) {
        // An id file left readable by others (an older copy, a restored backup) is closed up again.
        ::fchmod(fd, 0600);
    }
    ::close(fd);
    if (size < 0) return std::nullopt;
    text.resize(static_cast<size_t>(size));
    return text;
}

// The id names the player's account on the ranking service, so only the owner may read it. The
// file is made with those rights from the start, never readable by others even for a moment,
// next to the old one and then renamed over it, so no link is followed and a crash midway
// leaves the old file.
bool writeIdFile(const std::filesystem::path& path, const std::string& id) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path fresh = path.string() + ".new";
    ::unlink(fresh.c_str());
    const std::string line = id + "\n";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::fchmod(fd, 0600) == 0 &&
                   ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                   ::fsync(fd) == 0;
    if (fd >= 0) written = ::close(fd) == 0 && written;
    written = written && ::rename(fresh.c_str(), path.c_str()) == 0;
    if (!written) ::unlink(fresh.c_str());
    return written;
}

}  // namespace

std::string loadOrCreateDeviceId(const std::string& file) {
    const std::filesystem::path path(file);
    bool missing = false;
    std::string reason;
    const std::optional<std::string> text = readIdFile(path, missing, reason);
    // Replacing a file that is there but unreadable could lose the player's account for good.
    if (!text) {
        Log::write("The device id file " + path.string() + " cannot be read (" + reason +
                   "); using an id for this run only and leaving the file as it is");
        return newDeviceId();
    }
    if (std::string stored = firstWord(*text); isDeviceId(stored)) return stored;
    if (!missing)
        Log::write("The device id in " + path.string() + " is empty or malformed; writing a new one");
    std::string id = newDeviceId();
    // The id still serves this run; the next run will make another one.
    if (!writeIdFile(path, id)) Log::write("Could not write the device id to " + path.string());
    return id;
}

bool isDeviceId(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_place ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace golazor
