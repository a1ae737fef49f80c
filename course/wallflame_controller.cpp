/*
 * Moves its object on in each late frame and puts it back at the remembered start position when
 * its trigger meets "Start".
 */
#include "course/wallflame_controller.h"

#include "course/alert_controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(WallflameController) {}

namespace {

// World units per second.
constexpr float kWallflameSpeed = 7.0f;

}  // namespace

void WallflameController::onStarted() {
    // Has to be taken before the first late frame moves the object, or every return would lead to
    // a shifted place.
    pos_start = object().position();
}

void WallflameController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start") object().setPosition(pos_start);
}

void WallflameController::onLateFrame() {
    object().setPosition(rushStep(object().position(), kWallflameSpeed, time().deltaTime()));
}

}  // namespace golazor
