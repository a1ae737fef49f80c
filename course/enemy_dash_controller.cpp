/*
 * Registers the dasher with the fields and actions that course enemies share.
 */
#include "course/enemy_dash_controller.h"

#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyDashController) {
    describeCourseEnemy(type);
}

}  // namespace golazor
