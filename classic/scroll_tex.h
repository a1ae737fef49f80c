#pragma once

#include "platform/core/controller.h"

namespace golazor {

class ObstacleController;

/// Scrolls the main texture of its object's own material with the game's running time, as on
/// the pitch "Plane_start"; in "Endless" the course multiplier speeds it up.
class ScrollTex : public Controller {
  public:
    /// Offset speed along the texture's x, texture widths per second of scaled time.
    float ScrollX = 0.0f;
    /// Offset speed along the texture's y; rewritten during a Classic round.
    float ScrollY = 0.0f;

  private:
    /// The section picker of "Obstacles", when that object exists.
    Ref<ObstacleController> obstacle_controller;
    /// True when "Obstacles" was found at start.
    bool active_multiplier = false;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onLateFrame() override;
};

}  // namespace golazor
