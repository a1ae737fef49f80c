/*
 * Checks that a device id is made once, kept in a file and given back on later calls, with the
 * file open to its owner alone. Each test works in a temporary directory named after the process
 * id and emptied before and after. It either lets the code under test create the file or plants
 * one with chosen permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/device/device_id.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;

class DeviceIdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("golazor-device-id-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        path_ = (dir_ / "nested" / "device_id").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::perms perms() const { return fs::status(path_).permissions() & fs::perms::all; }
    void write(const std::string& text, fs::perms p) {
        fs::create_directories(fs::path(path_).parent_path());
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the permissions change.
        std::ofstream(path_) << text;
        fs::permissions(path_, p);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(DeviceIdTest, MadeOnceKeptAfterAndReadableByTheOwnerOnly) {
    const std::string id = loadOrCreateDeviceId(path_);
    EXPECT_TRUE(isDeviceId(id)) << id;
    // In the 8-4-4-4-12 form the version digit has index 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(id[14], '4') << "a version 4 UUID";
    EXPECT_EQ(perms(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(loadOrCreateDeviceId(path_), id);
    EXPECT_NE(loadOrCreateDeviceId((dir_ / "other").string()), id);
}

TEST_F(DeviceIdTest, AMalformedFileIsReplacedAndAnOpenOneClosedUp) {
    write("not an id\n", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const std::string fresh = loadOrCreateDeviceId(path_);
    EXPECT_TRUE(isDeviceId(fresh));
    EXPECT_EQ(perms(), fs::perms::owner_read | fs::perms::owner_write);

    const std::string kept = "0123abcd-0000-4000-8000-00000000beef";
    write(kept + "\n", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(loadOrCreateDeviceId(path_), kept);
    EXPECT_EQ(perms(), fs::perms::owner_read | fs::perms::owner_write);

    // In turn: empty, one digit short, a plus for the first dash, and a g, which is no hex digit.
    for (const char* bad : {"", "0123abcd-0000-4000-8000-00000000bee", "0123abcd+0000-4000-8000-00000000beef",
                            "0123abcg-0000-4000-8000-00000000beef"})
        EXPECT_FALSE(isDeviceId(bad)) << bad;
}

}  // namespace
}  // namespace golazor::test
