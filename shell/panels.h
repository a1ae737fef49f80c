#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "platform/core/controller.h"
#include "platform/core/scene_object.h"

namespace golazor {

/// The game's yellow (255, 235, 4), which marks what is on or chosen: the pause button while the
/// game is paused, the mode shown on the ranking screen, the player's own row.
inline constexpr glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr glm::vec4 kWhite{1.0f};

// A panel holder ("Loading", "Paused", "Gameover") always stays active so it can be found by
// name; the panel itself is its child 0, shown by activating it and hidden by deactivating it.

/// Shows the panel of the named holder; a missing holder ends the caller's step (LookupError).
inline void showPanel(const Controller& by, std::string_view holder) {
    by.find(holder).child(0).setActive(true);
}

/// Hides the panel of the named holder.
inline void hidePanel(const Controller& by, std::string_view holder) {
    by.find(holder).child(0).setActive(false);
}

}  // namespace golazor
