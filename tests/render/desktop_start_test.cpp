// The desktop game started straight into a match, as the memory benchmark starts it, under the
// display there is (or a virtual one of our own).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/build_config.h"
#include "tests/support/display.h"
#include "tests/support/fifo_unblocker.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;
};

class DesktopStart : public ::testing::Test {
  protected:
    void SetUp() override {
        prefix_ = displayPrefix();
        if (prefix_ == "-") GTEST_SKIP() << "no display";
        data_ = fs::temp_directory_path() / ("golazor_desktop_" + std::to_string(::getpid()));
        fs::create_directories(data_);
        prefs_ = data_ / "prefs.json";
        std::ofstream(prefs_) << R"({"ints": {"Time_length": 4, "Tutorial_Classic": 1}})";
    }
    void TearDown() override { fs::remove_all(data_); }

    // Runs the game with `variables` ("NAME=value ...") and a preference folder of the test's own.
    Outcome run(const std::string& variables) {
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + data_.string() +
                                    " GOLAZOR_QUIT_AFTER_FRAMES=20 " + variables + " " + prefix_ +
                                    GOLAZOR_GAME_BIN + " 2>&1";
        Outcome out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        char buffer[4096];
        while (size_t got = fread(buffer, 1, sizeof(buffer), pipe)) out.output.append(buffer, got);
        const int status = pclose(pipe);
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

    std::string prefix_;
    fs::path data_;
    fs::path prefs_;
};

TEST_F(DesktopStart, MatchWithTheScriptedPlayerFromTheEnvironment) {
    const Outcome out = run("GOLAZOR_FIRST_SCENE=Classic GOLAZOR_START_PREFS=" + prefs_.string() +
                            " GOLAZOR_BOT=classic GOLAZOR_SEED=3");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("player mode Classic"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("golazor: frame 20 shown"), std::string::npos) << out.output;
}

// SDL's file-writing sound device takes the place of a sound card: what the game hands the device
// arrives as 16-bit stereo, and the match's music is in it from the first frames.
TEST_F(DesktopStart, TheMatchReachesTheSoundDevice) {
    const fs::path heard = data_ / "heard.raw";
    const Outcome out = run("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + heard.string() +
                            " GOLAZOR_FIRST_SCENE=Classic GOLAZOR_START_PREFS=" + prefs_.string());
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output.find("No sound"), std::string::npos) << out.output;
    // The whole file: a slow build plays silence while the match loads.
    std::ifstream file(heard, std::ios::binary);
    std::vector<int16_t> samples(fs::file_size(heard) / 2);
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    ASSERT_GE(samples.size(), 4096u) << "a few of the device's buffers";
    int loudest = 0;
    for (const int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 1000) << "the music sounds, not silence";
}

TEST_F(DesktopStart, UnusableVariablesStopTheGameSayingWhich) {
    const struct {
        std::string variables;
        std::string said;
    } cases[] = {
        {"GOLAZOR_BOT=goalkeeper", "GOLAZOR_BOT"},
        {"GOLAZOR_START_PREFS=" + (data_ / "missing.json").string(), "GOLAZOR_START_PREFS"},
        {"GOLAZOR_START_PREFS=" + fs::path(GOLAZOR_SCENE_DIR).string(), "GOLAZOR_START_PREFS"},
        {"GOLAZOR_START_PREFS=" + (data_ / "fifo.json").string(),
         (data_ / "fifo.json").string() + ": is a FIFO"},
    };
    ASSERT_EQ(::mkfifo((data_ / "fifo.json").c_str(), 0600), 0);
    const FifoUnblocker unblocker((data_ / "fifo.json").string());
    for (const auto& c : cases) {
        const Outcome out = run(c.variables);
        EXPECT_EQ(out.status, 2) << c.variables << "\n" << out.output;
        EXPECT_NE(out.output.find(c.said), std::string::npos) << c.variables << "\n" << out.output;
    }
}

// A folder where the first scene's file belongs ends the game with a message, not an abort.
TEST_F(DesktopStart, AFirstSceneThatIsAFolderEndsTheGameSayingSo) {
    const fs::path scenes = data_ / "scenes";
    fs::create_directories(scenes / "Folder.json");
    const Outcome out = run("GOLAZOR_SCENES=" + scenes.string() + " GOLAZOR_FIRST_SCENE=Folder");
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find((scenes / "Folder.json").string() + ": is a folder"), std::string::npos)
        << out.output;
    EXPECT_NE(out.output.find("the scene 'Folder' could not be loaded"), std::string::npos) << out.output;
}

}  // namespace
}  // namespace golazor::test
