#pragma once

// The components of the test scenes' "Ball": a small trigger sphere on a kinematic body, and the
// ball controller dribbling at the player's feet with its "SoccerBall" child spinning.

#include <nlohmann/json.hpp>

namespace golazor::test {

inline nlohmann::json ballComponents() {
    const nlohmann::json feet = {0.0f, 0.7760974f, -0.112999916f};
    return nlohmann::json::array(
        {{{"type", "Collider"}, {"shape", "sphere"}, {"radius", 0.11f}, {"trigger", true}},
         {{"type", "RigidBody"}, {"kinematic", true}, {"gravity", false}},
         {{"type", "BallMoveController"},
          {"control_speed", 5.0f},
          {"ball_speed", 1.0f},
          {"speed", 1.0f},
          {"pos", feet},
          {"ball", "Player/Ball/SoccerBall"},
          {"player", "Player"}}});
}

}  // namespace golazor::test
