#include "course/enemy_controller.h"

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyController) {
    describeCourseEnemy(type);
}

namespace {

// What sets the kinds apart: the band of world z, open at both ends, in which each acts, and the
// sound of the act. The kicker's band lies a few metres in front of the player, so the kick
// arrives a moment after it starts; the dasher's farther out, as the dash covers the ground
// between.
struct KindRules {
    float band_near;
    float band_far;
    const char* sound;
};

const KindRules& rulesOf(CourseEnemyController::Kind kind) {
    static constexpr KindRules kKicker{2.0f, 3.0f, "Sound_hurricane_kick"};
    static constexpr KindRules kDasher{4.0f, 5.0f, "Sound_dash_enemy"};
    return kind == CourseEnemyController::Kind::Kicker ? kKicker : kDasher;
}

}  // namespace

bool insideBand(float z, float near, float far) {
    return z > near && z < far;
}

void keepToLane(SceneObject& enemy, const SceneObject& player) {
    glm::vec3 at = enemy.position();
    at.x = player.position().x;
    enemy.setPosition(at);
}

void CourseEnemyController::onCreated() {
    player = &find("Player");
    collider_aux = &object().find("Collider").child(0);
}

void CourseEnemyController::onStarted() {
    sound_act = &find(rulesOf(kind_).sound).get<SoundSource>();
}

void CourseEnemyController::onPhysicsStep() {
    if (!is_kick && is_follow) keepToLane(object(), use(player, "player"));
    const KindRules& rules = rulesOf(kind_);
    // A tag the ball has cleared holds the act back until the ball's handler restores it.
    if (insideBand(object().position().z, rules.band_near, rules.band_far) && !is_kick &&
        object().compareTag("Obstacle"))
        act();
}

void CourseEnemyController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start")
        Restart();
    else if (isLooseBall(other.object(), true))
        Die();
}

// A dasher's colliders stay as they are: its hit volume already stands where the dash goes.
void CourseEnemyController::act() {
    is_kick = true;
    if (kind_ == Kind::Kicker)
        use(anim, "anim").SetBool("Kick", true);
    else
        use(anim, "anim").SetTrigger("Dash");
    object().setTag("Untagged");
    if (kind_ == Kind::Kicker) {
        object().get<Collider>().setEnabled(false);
        SceneObject& kick = use(collider_aux, "collider_aux");
        kick.setActive(true);
        kick.setTag("Obstacle");
    }
    SoundSource& sound = use(sound_act, "sound_act");
    if (!sound.isPlaying()) sound.play();
}

// A kicker's body stands in again for the ball and the player; the kick's volume stays where it
// is but harms no more, also when the knock-out comes before the kick. A dasher's hit volume goes.
void CourseEnemyController::Die() {
    Animator& animator = use(anim, "anim");
    animator.SetTrigger("Die");
    animator.SetBool("Kick", false);
    if (kind_ == Kind::Kicker) {
        object().get<Collider>().setEnabled(true);
        use(collider_aux, "collider_aux").get<Collider>().setEnabled(false);
    } else {
        use(collider_aux, "collider_aux").setActive(false);
    }
    find("Sound_hit").get<SoundSource>().play();
}

void CourseEnemyController::Restart() {
    object().setTag("Obstacle");
    is_kick = false;
    use(anim, "anim").SetBool("Kick", false);
    SceneObject& aux = use(collider_aux, "collider_aux");
    if (kind_ == Kind::Kicker) {
        object().get<Collider>().setEnabled(true);
        aux.get<Collider>().setEnabled(true);
        aux.setActive(false);
    } else {
        aux.setActive(true);
    }
}

}  // namespace golazor
