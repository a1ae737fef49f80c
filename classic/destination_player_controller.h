#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class CameraController;
class EnemyRowController;
class Outline;
class PlayerController;

/// The teammate on "Friend_hit" who receives passes. A pass counts progress and starts the
/// transition: "Round" slides towards the player while the player steps back, the player takes
/// the teammate's place sideways, a new section slides in with a new defender layout, and the
/// action button comes back. At the round's last step it opens the goal with the big hit instead.
class DestinationPlayerController : public Controller {
  private:
    /// Glide speed of the transition, world units per second: 3, or 9 while a section slides in.
    float speed = 3.0f;
    /// A transition runs (or the big hit has been played); a pass is accepted only while false.
    bool active = false;
    /// "Round", the pitch group that slides.
    Ref<SceneObject> round;
    /// "Player".
    Ref<SceneObject> player;
    /// This teammate object (`friend` is a C++ keyword, hence the underscore).
    Ref<SceneObject> friend_;
    /// World position of "Round" at start.
    glm::vec3 round_pos_start{0.0f};
    /// Target of "Round", world.
    glm::vec3 new_pos{0.0f};
    /// Target of the player while `status` is 0, world.
    glm::vec3 new_player_pos{0.0f};
    /// World position of the player at start.
    glm::vec3 player_pos_start{0.0f};

  public:
    /// From a completed pass until the next section has arrived; a defender contact meanwhile is
    /// not a fail.
    bool next_round = false;

  private:
    /// The outline effect on this teammate.
    Ref<Outline> outline;
    /// The controller of "Player".
    Ref<PlayerController> player_controller;
    /// The row of "Enem_row".
    Ref<EnemyRowController> enemy_row_controller;
    /// The on-screen action button "ButtonAction".
    Ref<SceneObject> ButtonAction;
    /// World position of "ButtonAction" at start: where it shows.
    glm::vec3 pos_action{0.0f};
    /// The camera rig of the main camera.
    Ref<CameraController> cam;

  public:
    /// Step of the transition: 0 player steps back and "Round" slides to z -5.37, 1 the new
    /// section slides in, 2 and above done.
    int status = 0;

    /// Where "Round" slides while the player steps back, world z; and the step back, world units.
    static constexpr float kRoundBackZ = -5.37f;
    static constexpr float kPlayerStepBack = 3.685704f;
    /// Where a new section starts and where it stops, world z.
    static constexpr float kSectionStartZ = 20.0f;
    static constexpr float kSectionEndZ = -1.75f;
    /// Glide speeds of the transition, world units per second.
    static constexpr float kStepBackSpeed = 3.0f;
    static constexpr float kSectionSpeed = 9.0f;

    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onFrame() override;

    /// Puts "ButtonAction" where it shows and lets the player aim and shoot.
    void ShowActionButton();
    /// Moves "ButtonAction" to y 10000, out of view, and stops the player aiming.
    void HideActionButton();
    /// Counts a pass that reached the teammate and starts the transition.
    void Done();
    /// Starts a transition from step 0: the row stops, the action button hides.
    void Restart();
    /// The transition step that `status` has reached (1 and 2; other values do nothing).
    void Desactivate();
    /// Stops the transition; called by the round reset.
    void Disable();
    /// Switches the teammate's box collider back on 1 s of scaled time after a defender blocked
    /// it. The teammate runs the wait: the defender may be switched off by a new layout meanwhile,
    /// and its own sequences end with it.
    Sequence CountdownFriendActive();

  private:
    void sectionBack();
    void sectionArrived();
    void setBallModelShown(bool shown);
    void setBallColliderEnabled(bool enabled);

    // Delayed sequences, in seconds of scaled time.
    /// The teammate's outline flashes four times 0.2 s.
    Sequence Countdown();
    /// The big hit at goal: the row sinks, the player kicks, everything comes back 3.5 s later.
    Sequence CountdownHit();
    /// Brings the action button back 7 s (view 1) or 5 s (view 2) after the goal opened.
    Sequence CountdownButtonAction();
};

}  // namespace golazor
