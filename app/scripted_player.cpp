/*
 * Makes a bot by name and lets it play through one common interface. makeScriptedPlayer wraps the
 * bot in Playing, whose step hands each frame on to it. With `again` set, step first deals with an
 * advertisement or a finished game, and the bot gets no turn in such a frame.
 */
#include "app/scripted_player.h"

#include <algorithm>

#include "app/classic_bot.h"
#include "app/endless_bot.h"
#include "app/inferno_bot.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"

namespace golazor {

namespace {

template <class Bot>
class Playing : public ScriptedPlayer {
  public:
    // The seed is all the bot receives, so an InfernoBot keeps its default on-screen hands.
    Playing(uint32_t seed, bool again) : bot_(seed), again_(again) {}
    void step(Scene& scene, Input& input, float frame_time) override {
        if (again_) {
            // An advertisement before another go: closed as soon as it lets itself be.
            if (pressButton(scene, "HouseAd/Info/ButtonClose")) return;
            // A time scale of 0 is not enough by itself; the game-over panel must be there too.
            if (scene.engine().time().timeScale() == 0.0f && scene.tryFind("Gameover/Info")) {
                pressButton(scene, "ButtonRestart");
                return;
            }
        }
        bot_.step(scene, input, frame_time);
    }

  private:
    Bot bot_;
    bool again_;
};

}  // namespace

float axisPush(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

bool pressButton(Scene& scene, const char* path) {
    SceneObject* found = scene.tryFind(path);
    if (!found) return false;
    if (Button* button = found->tryGet<Button>()) button->press();
    return true;
}

// Keep these names in step with makeScriptedPlayer, which returns nullptr for others.
bool knownScriptedPlayer(const std::string& name) {
    return name == "classic" || name == "endless" || name == "inferno";
}

std::unique_ptr<ScriptedPlayer> makeScriptedPlayer(const std::string& name, uint32_t seed, bool again) {
    if (name == "classic") return std::make_unique<Playing<ClassicBot>>(seed, again);
    if (name == "endless") return std::make_unique<Playing<EndlessBot>>(seed, again);
    if (name == "inferno") return std::make_unique<Playing<InfernoBot>>(seed, again);
    return nullptr;
}

}  // namespace golazor
