#include "platform/device/device_id.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/loop/log.h"

namespace golazor {
namespace {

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

std::string readFirstLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// The id names the player's account on the ranking service, so only the owner may read it. The
// file is made with those rights from the start, never readable by others even for a moment.
void writeDeviceId(const std::filesystem::path& path, const std::string& id) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::string line = id + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::fchmod(fd, 0600) == 0 &&
                   ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) written = ::close(fd) == 0 && written;
    // The id still serves this run; the next run will make another one.
    if (!written) Log::write("Could not write the device id to " + path.string());
}

// An id file left readable by others (an older copy, a restored backup) is closed up again.
void keepPrivate(const std::filesystem::path& path) {
    using std::filesystem::perms;
    std::error_code error;
    const perms now = std::filesystem::status(path, error).permissions();
    if (!error && (now & (perms::group_all | perms::others_all)) != perms::none)
        std::filesystem::permissions(path, perms::owner_read | perms::owner_write, error);
}

}  // namespace

std::string loadOrCreateDeviceId(const std::string& file) {
    const std::filesystem::path path(file);
    std::error_code error;
    bool exists = std::filesystem::exists(path, error);
    if (exists) {
        std::string stored = readFirstLine(path);
        if (isDeviceId(stored)) {
            keepPrivate(path);
            return stored;
        }
        Log::write("The device id in " + path.string() + " is empty or malformed; writing a new one");
    }
    std::string id = newDeviceId();
    writeDeviceId(path, id);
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
