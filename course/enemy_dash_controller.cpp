#include "course/enemy_dash_controller.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyDashController) {
    describeCourseEnemy(type);
}

}  // namespace golazor
