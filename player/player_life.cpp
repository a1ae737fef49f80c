// The player's hearts, damage, power-ups, revive and the end of the run.

#include "ads/spotreel_interstitial_controller.h"
#include "ads/spotreel_rewarded_controller.h"
#include "classic/camera_controller.h"
#include "course/slider_classic_controller.h"
#include "course/titan_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/device/device.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_control.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/game_controller.h"
#include "shell/panels.h"

namespace golazor {

namespace {
// The power-up tint of an on-screen button (bytes 255, 235, 4).
constexpr glm::vec4 kPowerupTint{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace

void PlayerController::onTriggerEntered(Collider& other) {
    if (is_dead || invencible) return;
    const SceneObject& touched = other.object();
    if (touched.name() == "Wallflame" && !in_flames) {
        in_flames = true;
        find("FlameRopa").child(0).setActive(true);
        sound("Sound_burn").play();
    } else if (touched.compareTag("Obstacle")) {
        // A flame wall touched while already burning counts as an obstacle if it is tagged so.
        Hit();
    }
}

void PlayerController::Hit() {
    if (is_damaged) return;
    device().vibrate();
    if (show_pointer) TogglePointer();
    is_damaged = true;
    DamagedTimeout();
    life_total -= 1;
    if (life_total < 0) return;
    setHeart(life_total, "heart_less");
    if (life_total == 0) {
        die();
        return;
    }
    use(cam, "cam").Shake();
    // is_damaged is set, so this is the hurt roll.
    Roll();
}

// The last heart: the run stops in slow motion, and GameoverTimeout stops it for good.
void PlayerController::die() {
    GameoverTimeout();
    is_active = false;
    sound("Sound_die").play();
    sound("Sound_burn").pause();
    use(anim, "anim").SetBool("Die", true);
    use(bloom, "bloom").intensity = 20.0f;
    time().setTimeScale(0.2f);
    in_flames = false;
    is_dead = true;
    if (mode == "Endless") DisablePowerup();
}

// At full hearts the sound still plays and the last heart is set full again.
void PlayerController::SumLife() {
    if (life_total < life_max) life_total += 1;
    sound("Sound_heart").play();
    setHeart(life_total - 1, "heart_full");
}

void PlayerController::SetPowerup(const std::string& power) {
    powerup = power;
    powerup_total = powerup_total_default;
    find("PowerupText").get<Label>().text = std::to_string(powerup_total);
    whiteButtons();
    if (power == "bomb")
        use(ButtonActionImage, "ButtonActionImage").color = kPowerupTint;
    else if (power == "jump")
        use(ButtonJumpImage, "ButtonJumpImage").color = kPowerupTint;
    else if (power == "speed")
        use(ButtonRollImage, "ButtonRollImage").color = kPowerupTint;
}

void PlayerController::UpdatePowerup() {
    if (powerup_total <= 0) return;
    powerup_total -= 1;
    if (SceneObject* text = tryFind("PowerupText")) text->get<Label>().text = std::to_string(powerup_total);
    if (powerup_total == 0) DisablePowerup();
}

void PlayerController::DisablePowerup() {
    powerup = "";
    whiteButtons();
    if (SceneObject* button = tryFind("ButtonPowerup")) button->child(0).setActive(false);
}

// The actions spend the use themselves.
void PlayerController::ButtonPowerup() {
    if (powerup_total <= 0) return;
    if (powerup == "bomb")
        ButtonAction();
    else if (powerup == "speed")
        Roll();
    else if (powerup == "jump")
        Jump();
}

void PlayerController::Revive(int hearts) {
    // A recovery in progress ends at the next frame with the ball at the feet.
    stamina_percent = 0.0f;
    sound("Music").play();
    if (hearts == 1) {
        // The one-more-life offer is used up for this run.
        hidePanel(*this, "OneLife");
    } else if (hearts == 3) {
        restartRun();
    }
    hidePanel(*this, "Gameover");
    time().setTimeScale(1.0f);
    sound("Music").setPitch(1.0f);
    ReviveTimeout(hearts);
}

// The full restart in place: distance, timer, shots and score start over, and the offer is back.
void PlayerController::restartRun() {
    if (mode == "Endless") {
        SceneObject& distance = find("SliderDistance");
        distance.get<SliderClassicController>().value = 0.0f;
        distance.get<Slider>().setValue(0.0f);
    }
    find("GameController").get<GameController>().timer = 0.0f;
    use(pointer, "pointer").shoots = 0;
    score = 0.0f;
    showPanel(*this, "OneLife");
}

void PlayerController::Restart() {
    rounds = 0;
    object().setPosition(pos_start);
    can_move = true;
}

void PlayerController::SaveStats() {
    PreferenceStore& store = prefs();
    if (mode == "Classic") {
        store.setInt("Shoots_perfect", shoots_perfect);
        store.setInt("Goals", wholePart(score));
        store.setInt("Score", wholePart(score));
    } else if (mode == "Endless") {
        const int distance = wholePart(score);
        store.setInt("Distance", distance);
        store.setFloat("Timer", runTimer());
        store.setInt("Score", distance);
    } else if (mode == "Inferno") {
        const float timer = runTimer();
        store.setFloat("Timer", timer);
        store.setInt("Score", wholePart(timer));
    } else {
        store.setInt("Score", 0);
    }
    store.setInt("Shoots", use(pointer, "pointer").shoots);
}

float PlayerController::runTimer() const {
    return find("GameController").get<GameController>().timer;
}

Sequence PlayerController::DamagedTimeout() {
    co_await seconds(0.5f);
    is_damaged = false;
}

// The panel shows at once; 0.1 s of scaled time later (0.5 s of real time at 0.2) the game
// stops with the focus on the offer, or on the restart once the offer is used up.
Sequence PlayerController::GameoverTimeout() {
    sound("Sound_stamina").stop();
    sound("Music").setPitch(0.7f);
    showPanel(*this, "Gameover");
    SceneObject* one_life = tryFind("ButtonOneLife");
    find("SpotreelRewarded").get<SpotreelRewardedController>().inactive = false;
    find("SpotreelInterstitial").get<SpotreelInterstitialController>().inactive = false;
    if (mode == "Endless") {
        SaveStats();
        writeDistanceResult();
    }
    co_await seconds(0.1f);
    setFocusedControl(one_life ? *one_life : find("ButtonRestart"));
    time().setTimeScale(0.0f);
}

// One heart: back at 0.2 s, alive at 1.2 s, actions at 1.4 s. Three: hearts at 0.2, 0.4 and
// 0.6 s, alive at 1.6 s, actions at 1.8 s.
Sequence PlayerController::ReviveTimeout(int hearts) {
    use(bloom, "bloom").intensity = 0.0f;
    find("FlameRopa").child(0).setActive(false);
    use(anim, "anim").SetBool("Die", false);
    time().setTimeScale(1.0f);
    co_await seconds(0.2f);
    sound("Sound_heart").play();
    setHeart(0, "heart_full");
    if (hearts == 3) {
        life_total = life_max;
        co_await seconds(0.2f);
        sound("Sound_heart").play();
        setHeart(1, "heart_full");
        co_await seconds(0.2f);
        sound("Sound_heart").play();
        setHeart(2, "heart_full");
        if (mode == "Inferno") {
            find("Titan").get<TitanController>().Refill();
            sound("Sound_monster_laught").play();
        }
        co_await seconds(1.0f);
    } else {
        if (hearts == 1) life_total = 1;
        co_await seconds(1.0f);
    }
    is_dead = false;
    co_await seconds(0.2f);
    is_active = true;
}

// Heart i of "Life" shows "heart_less" once life_total has dropped to i or below.
void PlayerController::setHeart(int index, const char* sprite) const {
    find("Life").child(index).get<SpriteRenderer>().sprite = sprite;
}

// The run's result on the game-over panel, where a Classic match writes its goals.
void PlayerController::writeDistanceResult() const {
    const std::string km = std::to_string(wholePart(score)) + " km";
    find("TextResult").get<Label>().text = device().localized("Distancia", "Distance") + "\n" + km;
}

void PlayerController::whiteButtons() const {
    use(ButtonActionImage, "ButtonActionImage").color = glm::vec4(1.0f);
    use(ButtonJumpImage, "ButtonJumpImage").color = glm::vec4(1.0f);
    use(ButtonRollImage, "ButtonRollImage").color = glm::vec4(1.0f);
}

}  // namespace golazor
