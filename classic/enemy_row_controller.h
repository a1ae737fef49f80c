#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

/// The sliding row of defenders on "Enem_row": five places (children 0 to 4), one of places 1 to
/// 4 left empty per layout, with the two corridor triggers of "Pasillos" at the gap removed and
/// the teammate "Friend_hit" moved to a side position that goes with the gap.
class EnemyRowController : public Controller {
  public:
    /// Sideways speed, world units per second; a Classic match sets 2 at its start.
    float speed = 0.0f;

  private:
    /// Direction: true = towards +x.
    bool to_right = true;

  public:
    /// Whether the row slides; Randomize sets it, the teammate clears it.
    bool active = true;

  private:
    /// "Friend_hit", the teammate (`friend` is a C++ keyword, hence the underscore).
    Ref<SceneObject> friend_;
    /// Local position of "Friend_hit" at start.
    glm::vec3 friend_pos_start{0.0f};

  public:
    /// The current layout, 0 to 3.
    int obstacle_index = 0;

  private:
    /// "Pasillos", the holder of the five corridor triggers.
    Ref<SceneObject> Pasillos;

  public:
    /// Number of layouts, and of places and corridor triggers in a row.
    static constexpr int kLayouts = 4;
    static constexpr int kPlaces = 5;

    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onLateFrame() override;

    /// Starts the row sliding with a new layout, never the current one, and moves the teammate.
    void Randomize();

  private:
    void activateAll(SceneObject* holder);
};

}  // namespace golazor
