/*
 * Lets the ball scare the perched birds into flight and follows with a delayed sound. The flag
 * `active` spans one pass: the ball sets it, and Restart, run when the controller starts and on
 * each "Start" marker, clears it and resets the fences.
 */
#include "course/bird_fence_controller.h"

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(BirdFenceController) {
    type.action("Restart", &BirdFenceController::Restart);
}

void BirdFenceController::onStarted() {
    Restart();
}

// The birds hear the ball at the player's feet too: only the name counts, not the parent.
void BirdFenceController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (name == "Start") {
        Restart();
    } else if (name == "Ball" && !active) {
        // While this is set, further ball contacts neither trigger the birds nor queue a second
        // sound.
        active = true;
        SceneObject& perch = find("Bird_parent");
        perch.child(0).setActive(false);
        perch.child(1).setActive(true);
        for (const char* bird : {"Bird1/Bird_body", "Bird2/Bird_body", "Bird3/Bird_body"})
            find(bird).get<Animator>().SetTrigger("fly");
        Countdown();
    }
}

void BirdFenceController::Restart() {
    active = false;
    restartFences(object().find("Fences"));
}

Sequence BirdFenceController::Countdown() {
    co_await seconds(0.3f);
    // Read after the wait, so the setting at the moment of the sound decides.
    const bool censured = prefs().getInt("Censured") == 1;
    find(censured ? "Sound_bird_joputa2" : "Sound_bird_joputa").get<SoundSource>().play();
}

}  // namespace golazor
