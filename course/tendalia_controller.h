#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The supermarket's jingle: it plays "Sound_tendalia" as the player walks in under it.
class TendaliaController : public Controller {
  public:
    void onTriggerEntered(Collider& other) override;
};

}  // namespace golazor
