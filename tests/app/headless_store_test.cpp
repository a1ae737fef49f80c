// The headless runner's file store: what --store accepts, and that killing the runner at any
// frame leaves a sound file holding every frame that completed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/files.h"

extern char** environ;

namespace golazor::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::integrityOf;

class HeadlessStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "golazor-headless-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        fs::remove_all(dir);
    }

    fs::path dir;
};

struct RunnerRun {
    int status = 0;
    std::string output;
};

// The runner on the settings scene for a few frames, its standard output and error together.
RunnerRun runWithStore(const std::string& store) {
    const std::string command =
        std::string(GOLAZOR_HEADLESS_BIN) + " --scene Config --seconds 0.05 --store '" + store + "' 2>&1";
    RunnerRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

bool anyMovedAside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

TEST_F(HeadlessStoreTest, StoreRefusesWhatIsNoRegularFileAndTouchesNothing) {
    const fs::path folder = dir / "folder";
    fs::create_directories(folder / "inside");
    const fs::path link = dir / "link";
    fs::create_directory_symlink(folder, link);
    const fs::path device = dir / "device";
    const bool have_device = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    std::vector<fs::path> paths = {folder, link, "/dev/null"};
    if (have_device) paths.push_back(device);
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        const fs::file_type type = fs::symlink_status(path).type();
        RunnerRun run = runWithStore(path.string());
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
        EXPECT_NE(run.output.find("--store " + path.string() + " is not a regular file"), std::string::npos)
            << run.output;
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        EXPECT_FALSE(anyMovedAside(path.parent_path()));
    }
    EXPECT_TRUE(fs::exists(folder / "inside"));
    EXPECT_FALSE(fs::exists("/dev/null-wal"));
}

TEST_F(HeadlessStoreTest, TheStoresOwnLinesAreShown) {
    const fs::path db = dir / "preferences.db";
    std::ofstream(db) << "a text file, not a database\n";
    RunnerRun run = runWithStore(db.string());
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_NE(
        run.output.find("preferences: " + db.string() +
                        " is unreadable (file is not a database); moved it to " + db.string() + ".corrupt-"),
        std::string::npos)
        << run.output;
}

// Frame k presses one of the two buttons of each of the four settings, so the four stored ints
// spell k in binary (low bits) and every frame leaves a state of its own for 16 frames.
const char* const kSettings[] = {"RTX", "Censured", "FixedJoystick", "JoystickSensitivity"};
const char* const kButtons[] = {"ButtonRTX", "ButtonCensured", "ButtonFixed", "ButtonSensitivity"};
constexpr int kScriptFrames = 600;

json settingsAfterFrame(int frame) {
    json ints = json::object();
    for (int bit = 0; bit < 4; ++bit) ints[kSettings[bit]] = (frame >> bit) & 1;
    // The sound and music switches, which the settings screen stores as it opens.
    ints["Music"] = 1;
    ints["Sound"] = 1;
    return ints;
}

// Presses the settings buttons and dumps the scene (with the store) after every frame; a dump
// on disk says its frame, and the flush at its end, completed.
void writeSettingsScript(const fs::path& path) {
    json events = json::array();
    for (int frame = 1; frame <= kScriptFrames; ++frame) {
        for (int bit = 0; bit < 4; ++bit)
            events.push_back(
                {{"frame", frame}, {"press", kButtons[bit] + std::to_string((frame >> bit) & 1)}});
        events.push_back({{"frame", frame}, {"dump", "f" + std::to_string(frame)}});
    }
    std::ofstream(path) << json{{"events", events}}.dump();
}

pid_t startRunner(const fs::path& script, const fs::path& store, const fs::path& out) {
    std::vector<std::string> args = {
        GOLAZOR_HEADLESS_BIN, "--scene", "Config",       "--seconds", "100",       "--script",
        script.string(),      "--store", store.string(), "--out",     out.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool waitForFile(const fs::path& path, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The last frame whose dump was written whole; the dump being written when the runner died is
// cut short.
int lastCompletedFrame(const fs::path& out, json& dump) {
    int frame = 0;
    while (fs::exists(out / ("f" + std::to_string(frame + 1) + ".json"))) ++frame;
    for (; frame > 0; --frame) {
        std::ifstream in(out / ("f" + std::to_string(frame) + ".json"));
        dump = json::parse(in, nullptr, false);
        if (!dump.is_discarded()) break;
    }
    return frame;
}

TEST_F(HeadlessStoreTest, KilledAtAnyFrameTheStoreIsSoundAndHoldsEveryCompletedFrame) {
    const fs::path script = dir / "settings.json";
    const fs::path db = dir / "preferences.db";
    const fs::path out = dir / "dumps";
    writeSettingsScript(script);
    std::mt19937 random(20261230);
    std::uniform_int_distribution<int> delay_us(0, 40000);

#ifdef __SANITIZE_ADDRESS__
    // Under the sanitizers each run takes a second or more to start: a score of kills still
    // checks the same path, and the release build makes the hundred.
    constexpr int kKills = 20;
#else
    constexpr int kKills = 100;
#endif
    int earliest = kScriptFrames;
    int latest = 0;
    for (int kill_number = 1; kill_number <= kKills; ++kill_number) {
        SCOPED_TRACE("kill " + std::to_string(kill_number));
        fs::remove_all(out);
        const pid_t pid = startRunner(script, db, out);
        // The second dump's file appears once the first one is written whole.
        // Generous: a busy machine can take long to start a sanitized runner.
        ASSERT_TRUE(waitForFile(out / "f2.json", std::chrono::seconds(60)));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the runner ended before it was killed";

        json dump;
        const int frame = lastCompletedFrame(out, dump);
        ASSERT_GE(frame, 1);
        earliest = std::min(earliest, frame);
        latest = std::max(latest, frame);
        ASSERT_EQ(dump["prefs"]["ints"], settingsAfterFrame(frame));

        ASSERT_EQ(integrityOf(db), "ok");
        Log::Capture log;
        PreferenceStore store(db.string());
        ASSERT_TRUE(log.lines().empty()) << log.lines().front();
        // The frame after the last completed one may have saved too before the end came.
        const json stored = store.toJson()["ints"];
        ASSERT_TRUE(stored == settingsAfterFrame(frame) || stored == settingsAfterFrame(frame + 1))
            << "after frame " << frame << " the store holds " << stored.dump();
    }
    std::printf("killed %d times, after frames %d to %d\n", kKills, earliest, latest);
    EXPECT_LT(earliest, latest) << "every kill came at the same frame";
}

}  // namespace
}  // namespace golazor::test
