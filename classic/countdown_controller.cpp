#include "classic/countdown_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/spotreel_interstitial_controller.h"
#include "ads/spotreel_rewarded_controller.h"
#include "classic/enemy_row_controller.h"
#include "classic/share_controller.h"
#include "classic/single_enemy_row_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/text.h"
#include "platform/device/device.h"
#include "platform/loop/time.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "player/player_controller.h"

namespace golazor {

namespace {

// The defender row's sideways speed in a Classic match, world units per second.
constexpr float kClassicRowSpeed = 2.0f;
// The rewarded advertisement's extra time, seconds; it turns the match into a five-minute one.
constexpr int kRewardedSeconds = 60;
constexpr int kRewardedMatchMinutes = 5;
constexpr int kClassicMatchMinutes = 4;
// The longest match the clock runs: the stored length may hold anything, and the seconds are
// counted down in a float, which keeps 20 ms steps close enough only below a few thousand seconds.
// Two digits of minutes also keep the clock's text as wide as ever.
constexpr int kMaxMatchMinutes = 99;

// The stored match length in minutes, brought into 0..kMaxMatchMinutes (0 ends the match at
// once, as any length under a second does).
int matchMinutes(int stored) {
    const int minutes = std::clamp(stored, 0, kMaxMatchMinutes);
    if (minutes != stored)
        Log::write("Time_length " + std::to_string(stored) + " is out of range; the match lasts " +
                   std::to_string(minutes) + " minutes");
    return minutes;
}

}  // namespace

GOLAZOR_REGISTER(CountdownController) {
    type.action("AddTime", &CountdownController::AddTime);
}

void CountdownController::onStarted() {
    TextTime = &find("TextTime").get<Label>();
    seconds = static_cast<float>(matchMinutes(prefs().getInt("Time_length")) * 60);
    find("Enem_row").get<EnemyRowController>().speed = kClassicRowSpeed;
}

void CountdownController::onPhysicsStep() {
    if (seconds > 1.0f) {
        seconds -= time().deltaTime();
        showTimeLeft();
    } else if (active) {
        EndMatch();
    }
}

void CountdownController::showTimeLeft() {
    float minutes = std::floor(seconds / 60.0f);
    // The float remainder is exact; widening it to double changes nothing, so rounding the float
    // half to even gives the same whole seconds. 59.5 and above rounds up to a full minute.
    int rest = roundHalfEven(std::fmod(seconds, 60.0f));
    int shown_minutes = wholePart(minutes);
    if (rest == 60) {
        shown_minutes += 1;
        rest = 0;
    }
    timeLabel().text = clockText(shown_minutes, rest);
}

void CountdownController::EndMatch() {
    active = false;
    prefs().setInt("end_classic", 1);
    PlayerController& player = find("Player").get<PlayerController>();
    player.SaveStats();
    player.use(player.share_controller, "share_controller").Save();
    openGameover();
    writeResult();
    timeLabel().text = "00:00";
    find("Sound_finish").get<SoundSource>().play();
    find("Music").get<SoundSource>().stop();
    // Everything in scaled time stops here, this clock and the round's reset sequence included.
    time().setTimeScale(0.0f);
    focusGameoverButton();
}

void CountdownController::openGameover() {
    find("Gameover").child(0).setActive(true);
    // Both advertisement kinds may be offered again at this game over.
    find("SpotreelRewarded").get<SpotreelRewardedController>().inactive = false;
    find("SpotreelInterstitial").get<SpotreelInterstitialController>().inactive = false;
}

void CountdownController::writeResult() {
    float score = find("Player").get<PlayerController>().score;
    bool spanish = device().isSpanish();
    std::string heading = spanish ? "Tiempo agotado" : "Time's up";
    std::string word;
    if (score == 1.0f) {
        word = spanish ? "gol" : "goal";
    } else {
        word = spanish ? "goles" : "goals";
    }
    find("TextResult").get<Label>().text = heading + "\n" + floatText(score) + " " + word;
}

void CountdownController::focusGameoverButton() {
    // The offer of more time is gone once it was used, or hidden by the scene.
    SceneObject* one_life = tryFind("ButtonOneLife");
    setFocusedControl(one_life ? *one_life : find("ButtonRestart"));
}

void CountdownController::AddTime(int value) {
    seconds += static_cast<float>(value);
    active = true;
    if (value == kRewardedSeconds) {
        // The offer can be taken once per match.
        find("OneLife").child(0).setActive(false);
        prefs().setInt("Time_length", kRewardedMatchMinutes);
    } else {
        prefs().setInt("Time_length", kClassicMatchMinutes);
        find("OneLife").child(0).setActive(true);
        find("Enem1").get<SingleEnemyRowController>().PlayerFail(false);
    }
    find("Gameover").child(0).setActive(false);
    find("Music").get<SoundSource>().play();
    time().setTimeScale(1.0f);
}

Label& CountdownController::timeLabel() const {
    return use(TextTime, "TextTime");
}

}  // namespace golazor
