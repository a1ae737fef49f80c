#pragma once

#include <array>
#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

class Label;
class PlayerController;
class Slider;
class SliderClassicController;

/// The distance counter on "KMController": shows the sections passed as kilometres, eases the
/// distance bar through the current round, and chooses the trophy and the star's colour by round.
class KMController : public Controller {
  public:
    /// Current round: whole kilometres divided by the length of a round (the maximum of
    /// "SliderDistance"). 3 until the first frame overwrites it; the picker reads it.
    int round = 3;

    void onStarted() override;
    void onFrame() override;

  private:
    /// "TextScore": the kilometres followed by " km".
    Ref<Label> TextScore;
    Ref<PlayerController> player;
    /// Its maximum is the length of a round in km.
    Ref<Slider> SliderDistance;
    Ref<SliderClassicController> slider_classic_controller;
    /// "Trophies"; children 0 to 3 are the trophies, 3 for round 0 up to 0 for round 3 and beyond.
    Ref<SceneObject> trophies;
    /// Highest round for which the star has changed colour; never lowered, not even by a restart.
    int round_old = 0;
    /// The star's colours from round 4 on, one step per new round.
    std::array<glm::vec4, 5> color_list{glm::vec4(1.0f, 1.0f, 1.0f, 1.0f), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f),
                                        glm::vec4(0.0f, 1.0f, 1.0f, 1.0f), glm::vec4(1.0f, 0.0f, 1.0f, 1.0f),
                                        glm::vec4(0.0f, 1.0f, 0.0f, 1.0f)};
    int color_index = 0;

    /// Writes `km` and " km" into the label, reusing its storage.
    void showKm(int km);
    /// Activates the trophy of `round` alone.
    void showTrophy();
    /// The next colour of the star, the first time the run reaches a round from 4 on.
    void advanceStar();
};

}  // namespace golazor
