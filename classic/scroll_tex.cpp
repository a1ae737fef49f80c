#include "classic/scroll_tex.h"

#include "course/obstacle_controller.h"
#include "platform/core/registry.h"
#include "platform/loop/time.h"
#include "platform/render/renderers.h"

namespace golazor {

GOLAZOR_REGISTER(ScrollTex) {
    type.field("ScrollX", &ScrollTex::ScrollX).field("ScrollY", &ScrollTex::ScrollY);
}

void ScrollTex::onStarted() {
    if (SceneObject* obstacles = tryFind("Obstacles")) {
        active_multiplier = true;
        obstacle_controller = &obstacles->get<ObstacleController>();
    }
}

void ScrollTex::onLateFrame() {
    // Recomputed from the game's clock every frame rather than accumulated, so every scroller
    // agrees and a new speed takes effect as a jump to the new product.
    const float t = static_cast<float>(time().time());
    glm::vec2 offset(t * ScrollX, t * ScrollY);
    if (active_multiplier) offset *= use(obstacle_controller, "obstacle_controller").multiplier;
    object().get<MeshRenderer>().material().offset = offset;
}

}  // namespace golazor
