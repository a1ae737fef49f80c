#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"
#include "platform/core/registry.h"

namespace golazor {

class SoundSource;

/// A sliding door of the supermarket, with its leaves "Door1" and "Door2". The player (or the
/// ball) walking in slides the leaves apart; they snap shut once the player has gone through. The
/// entrance "Door_entrada" fills the shelf rows "Estanterias_rows" and turns the music down; the
/// exit "Door_salida" empties the rows and turns it up again.
class DoorController : public Controller {
  public:
    /// How fast the leaves slide open, world units per second; set in the scene.
    float speed = 0.0f;
    /// What one place of a shelf row holds; the entrance makes copies of it. Set in the scene.
    TemplateRef shelfTemplate;

  private:
    /// The leaves, children "Door1" and "Door2".
    Ref<SceneObject> door1;
    Ref<SceneObject> door2;
    /// Open: someone is inside the door's trigger.
    bool active = false;
    /// Where the leaves stand shut, local positions.
    glm::vec3 pos1_start{0.0f};
    glm::vec3 pos2_start{0.0f};
    Ref<SoundSource> Sound_sliding_door;
    /// Rows filled so far in this scene; even rows get three shelves, odd rows two. Never reset,
    /// so the pattern carries on across later visits.
    int rand_estanteria = 0;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onTriggerExited(Collider& other) override;
    void onFrame() override;

  private:
    /// "Estanterias_rows", below the door's grandparent (the section the shop stands in).
    SceneObject& rows() const;
    void fillRows();
    void emptyRows();
};

}  // namespace golazor
