#pragma once

#include "course/enemy_controller.h"

namespace golazor {

/// The dasher, as the scenes name it: the course enemy of the dashing kind (course/enemy_controller.h).
class EnemyDashController : public CourseEnemyController {
  public:
    EnemyDashController() : CourseEnemyController(Kind::Dasher) {}
};

}  // namespace golazor
