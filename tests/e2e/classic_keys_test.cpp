// A newcomer's first pass in Classic with the keys alone, no bot: E opens aim mode, the arrow keys
// carry the pointer onto the line to the teammate, E shoots, and the pass counts.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "app/headless_runner.h"

namespace golazor::test {
namespace {

using nlohmann::json;

constexpr int kAimFrame = 120;
constexpr int kLookFrames = 30;

json key(int frame, const char* name, bool down) {
    return {{"frame", frame}, {"key", name}, {"down", down}};
}
void tap(json& events, int frame, const char* name) {
    events.push_back(key(frame, name, true));
    events.push_back(key(frame + 1, name, false));
}
json dump(int frame, const std::string& name) {
    return {{"frame", frame}, {"dump", name}};
}

HeadlessResult play(const json& events, double seconds) {
    HeadlessOptions options;
    options.scene = "Classic";
    options.seconds = seconds;
    options.seed = 3;
    options.prefs = {{"ints", {{"Tutorial_Classic", 1}, {"Time_length", 4}}}};
    options.script = {{"events", events}};
    return runHeadless(options);
}

const json& at(const HeadlessResult& r, const std::string& name) {
    for (const auto& [n, d] : r.dumps)
        if (n == name) return d;
    throw std::runtime_error("no dump " + name);
}
glm::vec3 position(const json& d, const std::string& path) {
    for (const json& o : d["objects"])
        if (o["path"] == path) return {o["position"][0], o["position"][1], o["position"][2]};
    throw std::runtime_error("no object " + path);
}
bool played(const HeadlessResult& r, const std::string& prefix) {
    for (const auto& [n, d] : r.dumps)
        for (const json& s : d["sounds"])
            if (s["clip"].get<std::string>().rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(ClassicKeys, ANewcomerPassesToTheTeammateWithTheKeysAlone) {
    // A first look, as a player takes one: open aim mode and hold Right for half a second to see
    // how far the pointer goes.
    json look = json::array();
    tap(look, kAimFrame, "E");
    look.push_back(dump(kAimFrame + 2, "aim"));
    look.push_back(key(kAimFrame + 3, "Right", true));
    look.push_back(key(kAimFrame + 3 + kLookFrames, "Right", false));
    look.push_back(dump(kAimFrame + 3 + kLookFrames, "moved"));
    const HeadlessResult first = play(look, (kAimFrame + 40) / 60.0);
    ASSERT_TRUE(first.ok);
    const json& aim = at(first, "aim");
    const float per_frame =
        (position(at(first, "moved"), "Pointer").x - position(aim, "Pointer").x) / kLookFrames;
    // Slow enough to stop where one wants, quick enough to cross the pitch in one aim.
    EXPECT_GT(per_frame * 60.0f, 1.0f) << "units per real second";
    EXPECT_LT(per_frame * 60.0f, 3.0f) << "units per real second";

    // The ball flies from the kick spot through the pointer: the pointer goes where that line
    // meets the teammate.
    const glm::vec3 player = position(aim, "Player");
    const glm::vec3 friend_at = position(aim, "Round/Friend_hit");
    const glm::vec3 pointer = position(aim, "Pointer");
    const float kick_z = player.z + 0.16229594f;
    const float share = (friend_at.z - kick_z) / (pointer.z - kick_z);
    const float target = player.x + (friend_at.x - player.x) / share;
    const int frames = static_cast<int>(std::lround(std::abs(target - pointer.x) / per_frame));
    const char* arrow = target > pointer.x ? "Right" : "Left";

    json pass = json::array();
    tap(pass, kAimFrame, "E");
    pass.push_back(key(kAimFrame + 3, arrow, true));
    pass.push_back(key(kAimFrame + 3 + frames, arrow, false));
    pass.push_back(dump(kAimFrame + 4 + frames, "aimed"));
    tap(pass, kAimFrame + 6 + frames, "E");
    pass.push_back(dump(kAimFrame + 8 + frames, "shot"));
    pass.push_back(dump(kAimFrame + 8 + frames + 180, "after"));
    const HeadlessResult second = play(pass, (kAimFrame + 200 + frames) / 60.0);
    ASSERT_TRUE(second.ok);
    EXPECT_NEAR(position(at(second, "aimed"), "Pointer").x, target, 0.1f);
    EXPECT_TRUE(played(second, "Sound_ok")) << "the pass to the teammate counted";
    EXPECT_TRUE(played(second, "Sound_ok1") || played(second, "Sound_ok2"));
}

}  // namespace
}  // namespace golazor::test
