/*
 * Exercises PreferenceStore against real SQLite files: round trips of values, damaged files,
 * failed saves, the default path and the JSON form. The disk tests share a fixture that gives each
 * test a temporary folder, and they open a store in an inner scope so that its destruction saves
 * the values before the file is looked at again. Where a second process matters, runTool starts
 * the preferences tool on the same path and hands back its output and wait status. Tests that
 * expect trouble capture the log and count its lines, so a repeated warning fails them as surely
 * as a missing one.
 */
#include "platform/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "tests/support/files.h"

extern char** environ;

namespace golazor::test {
namespace {

namespace fs = std::filesystem;
using test::readFile;

struct ToolRun {
    // The raw value from waitpid, not an exit code; read it with WIFEXITED, WEXITSTATUS,
    // WIFSIGNALED and WTERMSIG.
    int status = 0;
    std::string out;
};

// Starts the preferences tool as a separate process and waits for it to end.
ToolRun runTool(const std::vector<std::string>& args) {
    // Holds bare pointers into `program` and `copies`, so both must outlive the spawn and `copies`
    // must not grow once its pointers are taken. The copies exist because posix_spawn wants
    // mutable char pointers, and the null at the end marks where the arguments stop.
    std::vector<char*> argv;
    std::string program = GOLAZOR_PREFS_TOOL_BIN;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end, and the read end, which belongs
    // to the parent, is closed.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end before reading. While it stayed open, read would
    // never report the end of the output and the loop below would hang.
    close(pipe_ends[1]);

    ToolRun run;
    char buffer[4096];
    // Drains the pipe before waitpid. In the opposite order, a child with more output than the
    // pipe can hold would block on its write while the parent blocked on the child.
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
    close(pipe_ends[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The files beside `db` that a store moved aside.
std::vector<fs::path> corruptCopies(const fs::path& db) {
    std::vector<fs::path> found;
    std::string prefix = db.filename().string() + ".corrupt-";
    for (const auto& entry : fs::directory_iterator(db.parent_path())) {
        std::string name = entry.path().filename().string();
        // SQLite's side files may be moved along with the database under the same prefix. Leaving
        // them out makes the count equal the number of databases moved aside.
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm") &&
            !name.ends_with("-journal")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class PreferenceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the pattern has to be a mutable string;
        // afterwards it holds the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "golazor-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // SetUp does not create "nested", so a test that opens a store straight away also checks
        // that the store makes the missing folder. Tests that plant a file of their own create it
        // first.
        db = dir / "nested" / "preferences.db";
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        fs::remove_all(dir);
    }

    fs::path dir;
    fs::path db;
};

TEST_F(PreferenceStoreTest, MissingKeysAndOtherTypesReadAsDefaults) {
    {
        PreferenceStore store(db.string());
        EXPECT_EQ(store.getInt("cam"), 0);
        EXPECT_EQ(store.getFloat("cam"), 0.0f);
        EXPECT_EQ(store.getString("cam"), "");
        EXPECT_FALSE(store.hasKey("cam"));

        store.setInt("cam", 2);
        EXPECT_TRUE(store.hasKey("cam"));
        // The key holds the int 2, yet reads as 0.0 and not 2.0: a getter of another type gives
        // its default and converts nothing.
        EXPECT_EQ(store.getFloat("cam"), 0.0f);
        EXPECT_EQ(store.getString("cam"), "");
        EXPECT_FALSE(store.hasKey("Cam"));

        // A key written with another type loses its old value, also on disk.
        store.setInt("Mode", 3);
        // Puts the int on disk first, so that the string written next has to replace a saved row
        // and not just a value in memory. The reopened store below would otherwise find both.
        store.flush();
        store.setString("Mode", "Classic");
        EXPECT_EQ(store.getInt("Mode"), 0);
    }
    PreferenceStore reopened(db.string());
    EXPECT_EQ(reopened.getString("Mode"), "Classic");
    EXPECT_EQ(reopened.getInt("Mode"), 0);
    EXPECT_EQ(reopened.getInt("cam"), 2);
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningExactly) {
    const std::vector<int32_t> ints = {0, -1, 1, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()};
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       1.0f / 3.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity()};
    // The last string gives its length, 3 + 1 + 6 = 10, because a constructor without it would
    // stop at the nul. The quotes and the SQL fragment would break a statement built by pasting
    // values into its text.
    const std::vector<std::string> strings = {"",
                                              "say \"gol\" and 'it''s'",
                                              "✸ ⚽ ñandú",
                                              "line one\nline two\r\n\ttab",
                                              "'); DROP TABLE prefs; --",
                                              std::string("nul\0inside", 10)};
    {
        // No flush is called in this block; the values reach the file when the store is destroyed
        // at its end.
        PreferenceStore store(db.string());
        for (size_t i = 0; i < ints.size(); ++i) store.setInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) store.setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i) store.setString("s" + std::to_string(i), strings[i]);
        store.setString("key with ' and ⚽", "x");
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    PreferenceStore store(db.string());
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store.getInt("i" + std::to_string(i)), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        // Compares bits because == would accept 0.0 for -0.0. NaN is written under its own key and
        // tested with isnan, since it equals nothing, itself included.
        EXPECT_EQ(std::bit_cast<uint32_t>(store.getFloat("f" + std::to_string(i))),
                  std::bit_cast<uint32_t>(floats[i]))
            << "float " << floats[i];
    }
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(store.getString("s" + std::to_string(i)), strings[i]);
    EXPECT_EQ(store.getString("key with ' and ⚽"), "x");
    EXPECT_TRUE(std::isnan(store.getFloat("nan")));
}

TEST_F(PreferenceStoreTest, ValuesSurviveARestartOfASeparateProcess) {
    ToolRun write = runTool({db.string(), "set-int", "Time_length", "5", "set-float", "SliderSensitivity",
                             "0.7", "set-string", "CloudRankUsername", "Pelé \"10\" ⚽"});
    ASSERT_TRUE(WIFEXITED(write.status) && WEXITSTATUS(write.status) == 0) << write.status;

    ToolRun read = runTool({db.string(), "get-int", "Time_length", "get-float", "SliderSensitivity",
                            "get-string", "CloudRankUsername", "get-int", "Score"});
    // 0.7 has no exact float; the nearest one prints as 0.699999988 at nine significant digits,
    // which are enough to tell every float from its neighbours. Score has not been written yet, so
    // it reads as 0.
    EXPECT_EQ(read.out, "5\n0.699999988\nPelé \"10\" ⚽\n0\n");

    // And the other way: this process writes, the tool reads.
    {
        PreferenceStore store(db.string());
        store.setInt("Score", 12);
    }
    EXPECT_EQ(runTool({db.string(), "get-int", "Score"}).out, "12\n");
    nlohmann::json dumped = nlohmann::json::parse(runTool({db.string(), "dump"}).out);
    // Time_length came from the tool and Score from this process, so the dump also shows that
    // neither writer wiped the other's key.
    EXPECT_EQ(dumped["ints"], nlohmann::json({{"Score", 12}, {"Time_length", 5}}));
}

TEST_F(PreferenceStoreTest, AKilledProcessKeepsWhatItsLastFrameFlushed) {
    // The tool ends by SIGKILL, so no destructor gets to save "Shoots"; what the next store finds
    // is what the explicit flush wrote.
    ToolRun killed = runTool({db.string(), "set-int", "Goals", "7", "set-string", "tweet", "⚽⚽\n🟥",
                              "flush", "set-int", "Shoots", "9", "die"});
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL) << killed.status;

    Log::Capture log;
    PreferenceStore store(db.string());
    EXPECT_EQ(store.getInt("Goals"), 7);
    EXPECT_EQ(store.getString("tweet"), "⚽⚽\n🟥");
    // The write after the last flush was the frame in progress when the process died.
    EXPECT_FALSE(store.hasKey("Shoots"));
    // Files left behind by a killed process must open without a warning; this is an ordinary
    // restart, not a damaged store.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

struct BadFile {
    const char* name;
    // Makes the bad file at the given path.
    void (*make)(const fs::path&);
};

void writeGarbage(const fs::path& path) {
    std::string bytes;
    // Gives bytes from 0 to 250 in a fixed order, starting 0, 138, 25, so each run gets the same
    // file. It cannot pass for a database, since an SQLite file starts with a readable header
    // text.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
    writeFile(path, bytes);
}

// A real store large enough to span many pages, cut off halfway as by a failed copy.
void writeTruncatedStore(const fs::path& path) {
    {
        // The inner scope closes the store so that its data is in the file before the cut. 400
        // values of 200 bytes make at least 80,000 bytes, and the half that stays still begins
        // with a valid header.
        PreferenceStore store(path.string());
        for (int i = 0; i < 400; ++i)
            store.setString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    fs::resize_file(path, fs::file_size(path) / 2);
}

void writeForeignTable(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // A sound SQLite file whose table has the expected name but other columns, so neither the
    // header nor an integrity check gives it away.
    sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, number INTEGER); INSERT INTO prefs VALUES ('a', 1)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, ABadFileIsMovedAsideAndTheStoreStartsEmpty) {
    const BadFile cases[] = {
        {"garbage bytes", writeGarbage},
        {"truncated store", writeTruncatedStore},
        {"foreign table", writeForeignTable},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        // Clears the copies left by the previous case; without this the count of one below would
        // fail from the second case on.
        fs::remove_all(db.parent_path());
        fs::create_directories(db.parent_path());
        bad.make(db);
        std::string original = readFile(db);

        Log::Capture log;
        {
            PreferenceStore store(db.string());
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("moved it to " + db.string() + ".corrupt-")) << log.lines()[0];
            // Compares with the dump of a fresh in-memory store, so the test need not know how an
            // empty store is written out.
            EXPECT_EQ(store.toJson(), PreferenceStore(":memory:").toJson());
            store.setInt("RTX", 1);
        }
        std::vector<fs::path> copies = corruptCopies(db);
        ASSERT_EQ(copies.size(), 1u);
        // Uses EXPECT_TRUE on the comparison so that a failure does not print whole binary files.
        EXPECT_TRUE(readFile(copies[0]) == original) << "the copy moved aside differs from the bad file";

        PreferenceStore reopened(db.string());
        EXPECT_EQ(reopened.getInt("RTX"), 1);
        // Still the single line from the first opening: the file that replaced the bad one is
        // healthy and opens quietly.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(PreferenceStoreTest, FilesMovedAsideInTheSameSecondKeepNamesOfTheirOwn) {
    fs::create_directories(db.parent_path());
    // Earlier copies under every name this second and the next two could give.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::vector<fs::path> earlier;
    // The names end in the Unix time in seconds. If now is 1000, files ending in 1000, 1001 and
    // 1002 already exist, so a store opened up to two seconds later still meets a taken name and
    // has to find another.
    for (auto second = now; second < now + 3; ++second) {
        earlier.push_back(db.string() + ".corrupt-" + std::to_string(second));
        writeFile(earlier.back(), "earlier copy " + std::to_string(second));
    }
    writeGarbage(db);
    const std::string original = readFile(db);

    Log::Capture log;
    PreferenceStore store(db.string());
    EXPECT_TRUE(log.contains("moved it to " + db.string() + ".corrupt-")) << log.lines()[0];
    std::vector<fs::path> copies = corruptCopies(db);
    ASSERT_EQ(copies.size(), earlier.size() + 1);
    for (const fs::path& copy : copies) {
        // The new copy's name is not known in advance, so it is found by elimination: whichever
        // file was not planted must hold the garbage.
        const bool is_earlier = std::find(earlier.begin(), earlier.end(), copy) != earlier.end();
        if (is_earlier) {
            // Each planted file contains its own second, the digits after the last dash, so one
            // overwritten or swapped by the store would show.
            EXPECT_EQ(readFile(copy), "earlier copy " + copy.string().substr(copy.string().rfind('-') + 1));
        } else {
            EXPECT_TRUE(readFile(copy) == original) << copy;
        }
    }
}

struct NotAFile {
    const char* name;
    // Puts something other than a regular file at the path; false when this machine cannot.
    bool (*make)(const fs::path&);
};

TEST_F(PreferenceStoreTest, WhatIsNoRegularFileIsNeitherUsedNorMoved) {
    // The inner folder keeps this one from being empty, so it could not be replaced by a plain
    // rename or rmdir either.
    const NotAFile cases[] = {
        {"folder", [](const fs::path& path) { return fs::create_directories(path / "inside"); }},
        {"link to a folder",
         [](const fs::path& path) {
             // The target sits beside the link, inside the folder that is wiped before the next
             // case.
             fs::create_directories(path.string() + "-target");
             fs::create_directory_symlink(path.string() + "-target", path);
             return true;
         }},
        {"device node",
         [](const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    };
    for (const NotAFile& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(db.parent_path());
        fs::create_directories(db.parent_path());
        if (!c.make(db)) {
            std::printf("skipped the %s: this machine cannot make one\n", c.name);
            continue;
        }
        // symlink_status looks at the link itself. Plain status would follow it and report a
        // folder, hiding a link that had been replaced.
        const fs::file_type type = fs::symlink_status(db).type();

        Log::Capture log;
        {
            PreferenceStore store(db.string());
            store.setInt("RTX", 1);
            store.flush();
            // With no usable file the store goes on in memory, and the flush above adds no second
            // warning.
            EXPECT_EQ(store.getInt("RTX"), 1);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("not a regular file")) << log.lines()[0];
        }
        EXPECT_EQ(fs::symlink_status(db).type(), type);
        EXPECT_TRUE(corruptCopies(db).empty());
        // A WAL file here would mean that SQLite had opened a database at this path.
        EXPECT_FALSE(fs::exists(db.string() + "-wal"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(PreferenceStoreTest, AFailedFlushKeepsTheChangesForTheNextOne) {
    PreferenceStore store(db.string());
    store.setInt("Censured", 1);
    // Saves 1 as the known old value, which the failed flushes below must leave on disk.
    store.flush();

    // Another connection holding the write lock makes every flush fail for now.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first write,
    // and the flushes would succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log::Capture log;
    store.setInt("Censured", 0);
    store.setString("Mode", "Inferno");
    store.flush();
    store.flush();
    // Two flushes failed but one line was logged, so a game that flushes every frame does not
    // flood the log.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("cannot save"));
    EXPECT_EQ(store.getString("Mode"), "Inferno");
    // The tool reads the file, which still says 1, while this store already holds 0 in memory.
    EXPECT_EQ(runTool({db.string(), "get-int", "Censured"}).out, "1\n");

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.flush();
    EXPECT_EQ(runTool({db.string(), "get-int", "Censured", "get-string", "Mode"}).out, "0\nInferno\n");
}

// Sets an environment variable, or unsets it when the value is null, and puts the former state
// back on destruction. The name is kept as a pointer, so it must outlive the object, as the
// literals used here do.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change, since setenv may invalidate what getenv returned. The empty
        // optional stands for a variable that was not set, which differs from one set to an empty
        // string.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreferenceStorePath, FollowsXdgDataHomeElseHome) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/player");
        EXPECT_EQ(PreferenceStore::defaultPath(), "/data/player/golazor/preferences.db");
    }
    // Unset, empty and relative values all fall back to the home folder.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(PreferenceStore::defaultPath(), "/home/player/.local/share/golazor/preferences.db");
    }
}

TEST(PreferenceStoreJson, DumpsAndLoadsAllThreeSections) {
    PreferenceStore store(":memory:");
    store.setInt("cam", 2);
    store.setInt("Score", -5);
    store.setFloat("Timer", 61.5f);
    store.setString("Mode", "Endless");
    const nlohmann::json expected = {{"ints", {{"Score", -5}, {"cam", 2}}},
                                     {"floats", {{"Timer", 61.5}}},
                                     {"strings", {{"Mode", "Endless"}}}};
    EXPECT_EQ(store.toJson(), expected);
    // Also compares the text, which fixes the order of keys: "Score" comes before "cam" because
    // capitals sort first.
    EXPECT_EQ(store.toJson().dump(), expected.dump());

    PreferenceStore copy(":memory:");
    copy.loadJson(expected);
    EXPECT_EQ(copy.toJson(), expected);
    // A whole number is accepted for a float, and a document may leave sections out.
    copy.loadJson({{"floats", {{"SliderSensitivity", 1}}}});
    EXPECT_EQ(copy.getFloat("SliderSensitivity"), 1.0f);
}

TEST(PreferenceStoreJson, RejectsBadDocumentsNamingTheKeyAndWritesNothing) {
    // Apart from the first, each document pairs a good "Accepted" with a bad "RTX". Keys are
    // visited in sorted order, "floats" before "ints" and "Accepted" before "RTX", so a loader
    // that wrote as it went would leave "Accepted" behind. 2147483648 is one above the int32
    // range, -2147483649 one below it, and 1e300 is beyond the largest float.
    const nlohmann::json bad[] = {
        {{"bools", {{"RTX", true}}}},
        {{"ints", {{"Accepted", 1}, {"RTX", "1"}}}},
        {{"ints", {{"Accepted", 1}, {"RTX", 1.5}}}},
        {{"ints", {{"Accepted", 1}, {"RTX", 2147483648LL}}}},
        {{"ints", {{"Accepted", 1}, {"RTX", -2147483649LL}}}},
        {{"floats", {{"Accepted", 1.0}, {"RTX", "0.5"}}}},
        {{"floats", {{"Accepted", 1.0}, {"RTX", 1e300}}}},
        {{"strings", {{"Accepted", "a"}, {"RTX", 3}}}},
        {{"floats", {{"Accepted", 1.0}}}, {"ints", {{"RTX", "1"}}}},
    };
    for (const nlohmann::json& document : bad) {
        SCOPED_TRACE(document.dump());
        PreferenceStore store(":memory:");
        try {
            store.loadJson(document);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            std::string message = error.what();
            EXPECT_TRUE(message.find("RTX") != std::string::npos ||
                        message.find("bools") != std::string::npos)
                << message;
        }
        EXPECT_FALSE(store.hasKey("Accepted"));
    }
    PreferenceStore store(":memory:");
    // The JSON library's own exceptions derive from std::exception and not from runtime_error, so
    // one that escaped from loadJson would fail this check.
    EXPECT_THROW(store.loadJson(nlohmann::json::array()), std::runtime_error);
}

}  // namespace
}  // namespace golazor::test
