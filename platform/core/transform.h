#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace golazor {

/// A rotation from Euler angles in degrees, applied about z, then x, then y (the usual
/// convention of scene editors, so a designer's (0, 180, 0) is a half turn about the up axis).
glm::quat quatFromEuler(const glm::vec3& degrees);
/// The Euler angles in degrees of a rotation, each in [0, 360), in the same convention.
glm::vec3 eulerFromQuat(const glm::quat& rotation);

/// The straight-line step: from `from` towards `to` by at most `max_step` (world units), landing
/// exactly on `to` when it is closer. The one movement primitive of the moving controllers.
glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float max_step);

/// Position, rotation and scale relative to the parent.
struct Transform {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    glm::mat4 matrix() const;
};

}  // namespace golazor
