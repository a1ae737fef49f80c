#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class CameraController;
class PlayerController;
class ScrollTex;

/// The goal on "football_goal": its trigger volume is the inside of the net. It ends every Classic
/// round through Finish (a goal, a save or a ball on the outside net), runs the 2.5 s reset
/// sequence and glides the goal frame "Porteria". The fields stand in the record's own order.
class GoalController : public Controller {
  private:
    /// The camera rig of the main camera.
    Ref<CameraController> camera_controller;
    /// The texture scroller of "Plane_start".
    Ref<ScrollTex> scroll_tex;
    /// "Porteria", the goal frame; its child 0 is the goal marker.
    Ref<SceneObject> porteria;
    /// World position of "Porteria" at start.
    glm::vec3 porteria_pos_start{0.0f};
    /// Where "Porteria" glides to, at 10 world units per second; `porteria_pos_start` except
    /// during the first 2 seconds of a reset.
    glm::vec3 porteria_pos_new{0.0f};
    /// The controller of "Player", the run's record.
    Ref<PlayerController> player_controller;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onFrame() override;

    /// Ends the current round: `win` true for a goal, false for a save or the outside net. Every
    /// call counts a round, even during a reset.
    void Finish(bool win);

  private:
    /// Shows the goal or the miss message of the result panel and plays its sound.
    void showResult(bool win);
    /// The reset sequence, 2.5 s of scaled time from Finish.
    Sequence Countdown();
};

}  // namespace golazor
