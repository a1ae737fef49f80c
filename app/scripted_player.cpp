#include "app/scripted_player.h"

#include <algorithm>

#include "app/classic_bot.h"
#include "app/endless_bot.h"
#include "app/inferno_bot.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"

namespace golazor {

namespace {

template <class Bot>
class Playing : public ScriptedPlayer {
  public:
    explicit Playing(uint32_t seed) : bot_(seed) {}
    void step(Scene& scene, Input& input, float frame_time) override { bot_.step(scene, input, frame_time); }

  private:
    Bot bot_;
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

bool knownScriptedPlayer(const std::string& name) {
    return name == "classic" || name == "endless" || name == "inferno";
}

std::unique_ptr<ScriptedPlayer> makeScriptedPlayer(const std::string& name, uint32_t seed) {
    if (name == "classic") return std::make_unique<Playing<ClassicBot>>(seed);
    if (name == "endless") return std::make_unique<Playing<EndlessBot>>(seed);
    if (name == "inferno") return std::make_unique<Playing<InfernoBot>>(seed);
    return nullptr;
}

}  // namespace golazor
