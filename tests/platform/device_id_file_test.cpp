// The device id file is the player's only account key: it is never lost, never written through a
// link and never replaced while it cannot be read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/device/device_id.h"
#include "tests/support/files.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;
using test::readFile;

constexpr const char* kStored = "0123abcd-0000-4000-8000-00000000beef";

// Gives each test a folder of its own with no id file in it. The log's echo to stderr is switched
// off for the test and on again afterwards, because that setting is shared by the whole program.
class DeviceIdFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to
        // be a string that can be written to; afterwards it holds the folder's real path.
        std::string pattern = (fs::temp_directory_path() / "golazor-device-id-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "device_id";
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        fs::remove_all(dir);
    }
    // The stream is a temporary that is closed at the end of the statement, so the bytes are in
    // the file before the loader opens it.
    void write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

    fs::path dir;
    fs::path path;
};

TEST_F(DeviceIdFileTest, AWellFormedIdIsReadWhateverSurroundsIt) {
    const std::string id = kStored;
    // Blanks, tabs, line ends and a UTF-8 byte order mark may surround the id, and text on a later
    // line is ignored. The file must keep its exact bytes in each case, so reading does not tidy
    // it up.
    const std::string texts[] = {
        id,
        id + "\n",
        id + "\r\n",
        " " + id + "\n",
        "\t" + id + " \t\r\n",
        "\n\n  " + id + "\n",
        "\xEF\xBB\xBF" + id + "\n",
        "\xEF\xBB\xBF " + id + "\r\n",
        id + "\nwritten by hand\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        write(text);
        Log::Capture log;
        EXPECT_EQ(loadOrCreateDeviceId(path.string()), id);
        EXPECT_EQ(readFile(path), text) << "the file was rewritten";
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

struct Unreadable {
    const char* name;
    // Puts something that is not a readable id file at the path; `elsewhere` is a file beside it.
    void (*make)(const fs::path& path, const fs::path& elsewhere);
};

TEST_F(DeviceIdFileTest, WhatCannotBeReadIsLeftAloneAndTheRunGetsAnIdOfItsOwn) {
    const Unreadable cases[] = {
        {"link to another file holding an id",
         [](const fs::path& path, const fs::path& elsewhere) { fs::create_symlink(elsewhere, path); }},
        {"link to another file holding no id",
         [](const fs::path& path, const fs::path& elsewhere) {
             std::ofstream(elsewhere) << "the player's notes\n";
             fs::create_symlink(elsewhere, path);
         }},
        {"link to nowhere",
         [](const fs::path& path, const fs::path& elsewhere) {
             fs::remove(elsewhere);
             fs::create_symlink(elsewhere, path);
         }},
        {"folder", [](const fs::path& path, const fs::path&) { fs::create_directory(path); }},
        {"pipe", [](const fs::path& path, const fs::path&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    };
    const fs::path elsewhere = dir / "elsewhere";
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes a link itself and not its target. The line after it writes `elsewhere` afresh,
        // since an earlier case may have overwritten or deleted it.
        fs::remove_all(path);
        std::ofstream(elsewhere) << kStored << "\n";
        c.make(path, elsewhere);
        // symlink_status looks at the link and not at what it points to, so a link replaced by a
        // regular file would show up as a changed type.
        const fs::file_type type = fs::symlink_status(path).type();
        const std::string target = fs::exists(elsewhere) ? readFile(elsewhere) : "";

        Log::Capture log;
        // A pipe without a writer blocks an ordinary open for reading, so that case also shows
        // that the loader does not hang. Each of the two calls must log one line; the two ids need
        // not be equal.
        const std::string first = loadOrCreateDeviceId(path.string());
        const std::string second = loadOrCreateDeviceId(path.string());
        EXPECT_TRUE(isDeviceId(first) && isDeviceId(second)) << first << " " << second;
        EXPECT_NE(first, kStored) << "read through a link";
        EXPECT_EQ(fs::symlink_status(path).type(), type) << "the path was replaced";
        EXPECT_EQ(fs::exists(elsewhere) ? readFile(elsewhere) : "", target) << "a link's target was written";
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_TRUE(log.contains("for this run only")) << log.lines()[0];
    }
}

TEST_F(DeviceIdFileTest, AMalformedFileIsReplacedInPlaceAndAMissingOneMade) {
    write("not an id\n");
    Log::Capture log;
    const std::string fresh = loadOrCreateDeviceId(path.string());
    EXPECT_TRUE(isDeviceId(fresh));
    // The new id is saved with a line end, readable and writable by the owner alone, and no ".new"
    // file stays behind. Replacing a malformed file logs one line.
    EXPECT_EQ(readFile(path), fresh + "\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(path.string() + ".new"));

    fs::remove(path);
    log.clear();
    const std::string made = loadOrCreateDeviceId(path.string());
    // The second call returning the same id shows that the first one saved it. A missing file is
    // the normal first run, so nothing is logged.
    EXPECT_EQ(loadOrCreateDeviceId(path.string()), made);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
}  // namespace golazor::test
