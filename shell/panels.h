#pragma once

#include <string_view>

#include "platform/core/controller.h"
#include "platform/core/scene_object.h"

namespace golazor {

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
