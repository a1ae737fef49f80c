#include "course/asteroid_controller.h"

#include <algorithm>
#include <string>

#include "classic/camera_controller.h"
#include "course/heart_controller.h"
#include "course/titan_controller.h"
#include "course/wallflame_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/loop/random.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/animator.h"
#include "platform/ui/slider.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(AsteroidController) {
    type.field("anim", &AsteroidController::anim)
        .action("Impulse", &AsteroidController::Impulse)
        .action("Disable", &AsteroidController::Disable);
}

namespace {

// The flight back ends this far above the boss's head, at this speed (world units per second),
// tumbling forwards at this many degrees per second.
constexpr glm::vec3 kAboveHead{0.0f, 2.0f, 0.0f};
constexpr float kToFaceSpeed = 20.0f;
constexpr float kToFaceSpin = 1000.0f;
constexpr glm::vec3 kToFaceAxis{1.0f, 0.0f, 0.0f};
// On the way to the player the asteroid rolls along -z on top of what physics does with it, at
// most one unit per frame so a long frame never jumps it past the player.
constexpr float kRollSpeed = 10.0f;
constexpr float kRollMaxStep = 1.0f;
constexpr float kRollSpin = 500.0f;
constexpr glm::vec3 kRollAxis{-1.0f, 0.0f, 0.0f};
// A low throw starts at this height.
constexpr float kLowStartY = 1.0f;
// The first slot holds "Asteroid1" or the heart asteroid "Asteroid4".
constexpr int kFirstSlot = 0;
constexpr int kHeartSlot = 3;
// The three ordinary asteroids, which the finale clears away.
constexpr const char* kOthers[] = {"Asteroid1", "Asteroid2", "Asteroid3"};
// After its hit on the boss an asteroid is thrown again this much later (seconds).
constexpr float kRecover = 0.1f;
// The heart asteroid's release: its flight, the effect going out, the heart leaving.
constexpr float kHeartFlight = 2.0f;
constexpr float kHeartStep = 0.2f;
// Where the spent heart asteroid waits, turned to face the high view unless the low one is on.
constexpr glm::vec3 kHeartParked{0.0f, 0.0f, -9.0f};
constexpr float kHeartParkedTilt = 90.0f;
constexpr int kLowView = 1;

void rotateAbout(SceneObject& object, const glm::vec3& axis, float degrees) {
    object.setRotation(glm::angleAxis(glm::radians(degrees), axis) * object.rotation());
}

}  // namespace

void AsteroidController::onStarted() {
    ball = &find("Ball").get<BallMoveController>();
    player_controller = &find("Player").get<PlayerController>();
    pos_start = object().position();
    rb = &object().get<RigidBody>();
    face = &find("mixamorig_Head");
    Impulse();
    titan_controller = &find("Titan").get<TitanController>();
}

void AsteroidController::onFrame() {
    const float dt = time().deltaTime();
    if (to_face) {
        const glm::vec3 target = use(face, "face").position() + kAboveHead;
        object().setPosition(moveTowards(object().position(), target, kToFaceSpeed * dt));
        rotateAbout(object(), kToFaceAxis, kToFaceSpin * dt);
    } else {
        const float step = std::min(kRollSpeed * dt, kRollMaxStep);
        object().setPosition(object().position() + glm::vec3(0.0f, 0.0f, -step));
        rotateAbout(object(), kRollAxis, kRollSpin * dt);
    }
}

// The first match wins. The player's own hit comes from the tag "Obstacle", and the ball retags
// an asteroid it hits "Untagged" in its own handler.
void AsteroidController::onTriggerEntered(Collider& other) {
    const std::string& name = other.object().name();
    if (name.find("Start") != std::string::npos) {
        passedStart();
    } else if (name == "Ball") {
        if (use(ball, "ball").free) shot();
    } else if (name == "Titan" && active) {
        hitTitan();
    }
}

void AsteroidController::Impulse() {
    object().setTag("Obstacle");
    active = true;
    to_face = false;
    const bool low = random().range(0, 2) == 1;
    object().setPosition({pos_start.x, low ? kLowStartY : pos_start.y, pos_start.z});
    RigidBody& body = use(rb, "rb");
    body.mass = random().range(1.0f, 1.2f);
    body.setVelocity(glm::vec3(0.0f));
    body.setAngularVelocity(glm::vec3(0.0f));
    body.constraints = RigidBody::kFreezeNone;
    const int down = random().range(-20, -15);
    const int side = random().range(-2, 2);
    body.addImpulse({static_cast<float>(side), static_cast<float>(down), 0.0f});
}

void AsteroidController::Disable() {
    enabled = false;
    for (Collider* c : object().getInChildren<Collider>())
        if (c->shape == Collider::Shape::Sphere) c->setEnabled(false);
}

void AsteroidController::passedStart() {
    const std::string& name = object().name();
    if (name == "Asteroid1" || name == "Asteroid4") chooseFirstSlot();
    Impulse();
}

// An even draw brings the heart asteroid in, but only for a player on his last life and while
// no heart is already on its way.
void AsteroidController::chooseFirstSlot() {
    const int draw = random().range(0, 2);
    SceneObject& asteroids = find("Asteroids");
    SceneObject& heart_asteroid = asteroids.child(kHeartSlot);
    const bool heart_flying = find("Heart").get<HeartController>().active;
    if (!heart_flying && use(player_controller, "player_controller").life_total == 1 && draw == 1) {
        heart_asteroid.setActive(true);
        asteroids.child(kFirstSlot).setActive(false);
        heart_asteroid.find("Rock").child(0).setActive(true);
    } else {
        heart_asteroid.setActive(false);
        asteroids.child(kFirstSlot).setActive(true);
    }
}

// A kicked ball sends the asteroid back to the boss; the position is frozen so that only the
// flight of onFrame moves it.
void AsteroidController::shot() {
    if (object().name() == "Asteroid4" && use(player_controller, "player_controller").life_total == 1)
        AsteroidHeartTimeout();
    // The draw between 1 and 2 excludes 2: every explosion is the first sound.
    find("Sound_explode" + std::to_string(random().range(1, 2))).get<SoundSource>().play();
    stop();
    use(rb, "rb").constraints = RigidBody::kFreezePosition;
    to_face = true;
    TitanController& titan = use(titan_controller, "titan_controller");
    if (use(titan.EnemyLifeSlider, "EnemyLifeSlider").value - titan.damage <= 0.0f) finale();
}

// The others are looked up among the children of "Asteroids", so one that waits inactive in the
// first slot (while the heart asteroid is out) goes too.
void AsteroidController::finale() {
    SceneObject& asteroids = find("Asteroids");
    for (const char* name : kOthers)
        if (SceneObject* other = asteroids.tryFind(name); other && other != &object())
            scene().destroy(*other);
    PlayerController& player = use(player_controller, "player_controller");
    player.in_flames = false;
    player.is_active = false;
    find("Pointer").child(0).setActive(false);
    scene().destroy(find("Pointer_final"));
    scene().destroy(find("Player/Life"));
    if (SceneObject* wallflame = tryFind("Wallflame")) wallflame->get<WallflameController>().enabled = false;
    mainCameraRig(scene()).SetCameraObject(&object());
    for (const char* name : kOthers)
        if (SceneObject* other = asteroids.tryFind(name); other && other != &object())
            other->get<AsteroidController>().Disable();
    find("Sound_wind").get<SoundSource>().play();
    find("Sound_burn").get<SoundSource>().pause();
    find("Music").get<SoundSource>().pause();
    player.is_dead = true;
    player.stamina_full = true;
}

void AsteroidController::hitTitan() {
    active = false;
    use(titan_controller, "titan_controller").Hit();
    RecoverTimeout();
}

void AsteroidController::stop() {
    RigidBody& body = use(rb, "rb");
    body.setVelocity(glm::vec3(0.0f));
    body.setAngularVelocity(glm::vec3(0.0f));
}

Sequence AsteroidController::RecoverTimeout() {
    co_await seconds(kRecover);
    use(anim, "anim").SetBool("Hit", false);
    Impulse();
}

// The spent heart asteroid is parked out of the way, turned so that the high view does not see
// its face.
Sequence AsteroidController::AsteroidHeartTimeout() {
    co_await seconds(kHeartFlight);
    stop();
    object().find("Effect").child(0).setActive(false);
    co_await seconds(kHeartStep);
    SceneObject& heart = find("Heart");
    heart.setPosition(object().position());
    heart.get<HeartController>().active = true;
    co_await seconds(kHeartStep);
    object().find("Rock").child(0).setActive(false);
    object().setPosition(kHeartParked);
    const bool low_view = mainCameraRig(scene()).cam_index == kLowView;
    object().setEulerAngles({low_view ? 0.0f : kHeartParkedTilt, 0.0f, 0.0f});
}

}  // namespace golazor
