// The store on a small file system of the test's own, filled up or made read-only: the player's
// file stays where it is, what it holds is read, and what the game changed meanwhile is saved
// once the disk takes writes again.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/files.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;
using test::integrityOf;
using test::readFile;

constexpr const char* kMountOptions = "size=256k";

bool anyMovedAside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

// A tmpfs of a few hundred KB mounted on a folder of the test's own, unmounted whatever happens.
class SmallDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        std::string pattern = (fs::temp_directory_path() / "golazor-small-disk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, kMountOptions) != 0) {
            GTEST_SKIP() << "mounting a tmpfs was refused: " << std::strerror(errno);
        }
        mounted = true;
        db = dir / "preferences.db";
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Writes a filler file until the disk refuses another byte.
    void fillUp() const {
        std::FILE* filler = std::fopen((dir / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fputc('x', filler) != EOF) {
        }
        std::fclose(filler);
    }
    void makeRoom() const { fs::remove(dir / "filler"); }
    void remount(bool read_only) const {
        unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
        ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, flags, kMountOptions), 0) << std::strerror(errno);
    }

    // A healthy store with three settings, closed, in WAL mode or in rollback-journal mode.
    void makeStore(bool wal) const {
        {
            PreferenceStore store(db.string());
            store.setInt("RTX", 1);
            store.setString("Mode", "Endless");
            store.setFloat("SliderSensitivity", 0.7f);
        }
        if (wal) return;
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &connection), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(connection, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(connection);
    }

    fs::path dir;
    fs::path db;
    bool mounted = false;
};

void expectTheThreeSettings(const PreferenceStore& store) {
    EXPECT_EQ(store.getInt("RTX"), 1);
    EXPECT_EQ(store.getString("Mode"), "Endless");
    EXPECT_EQ(store.getFloat("SliderSensitivity"), 0.7f);
}

TEST_F(SmallDiskTest, AFileThatCannotBeWrittenIsKeptReadAndSavedOnceItCanBe) {
    struct Case {
        const char* name;
        bool wal;
        bool full;  // else read-only
    };
    const Case cases[] = {
        {"full disk, WAL file", true, true},
        {"full disk, rollback-journal file", false, true},
        {"read-only file system, WAL file", true, false},
        {"read-only file system, rollback-journal file", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(db);
        makeStore(c.wal);
        const std::string bytes = readFile(db);
        c.full ? fillUp() : remount(true);

        Log::Capture log;
        {
            PreferenceStore store(db.string());
            expectTheThreeSettings(store);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("cannot write to " + db.string())) << log.lines()[0];
            EXPECT_TRUE(log.contains("read 3 settings")) << log.lines()[0];

            store.setInt("Censured", 1);
            store.flush();
            store.flush();
            EXPECT_EQ(log.lines().size(), 1u) << log.lines().back();
            EXPECT_EQ(store.getInt("Censured"), 1);
            EXPECT_TRUE(readFile(db) == bytes) << "the file changed while it could not be written";
            EXPECT_FALSE(anyMovedAside(dir));

            c.full ? makeRoom() : remount(false);
            // Closing the store tries once more.
        }
        EXPECT_TRUE(log.contains("works again"));
        EXPECT_EQ(integrityOf(db), "ok");
        PreferenceStore reopened(db.string());
        expectTheThreeSettings(reopened);
        EXPECT_EQ(reopened.getInt("Censured"), 1);
        EXPECT_FALSE(anyMovedAside(dir));
    }
}

TEST_F(SmallDiskTest, LaterFlushesSaveWhatWaitedOnceTheDiskHasRoom) {
    makeStore(true);
    fillUp();
    Log::Capture log;
    PreferenceStore store(db.string());
    store.setInt("cam", 2);
    store.flush();
    makeRoom();

    // Opening is tried again about once a second.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!log.contains("works again") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        store.flush();
    }
    ASSERT_TRUE(log.contains("works again"));
    EXPECT_EQ(log.lines().size(), 2u);

    // A separate process-like look at the file while the store is still open.
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(connection, "SELECT value FROM prefs WHERE key = 'cam'", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(connection);
    expectTheThreeSettings(store);
}

}  // namespace
}  // namespace golazor::test
