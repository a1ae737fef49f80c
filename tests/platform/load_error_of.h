#pragma once

// The load error of a scene, for tests of the scene file forms.

#include <string>

#include "platform/core/registry.h"
#include "platform/data/scene_library.h"

namespace golazor::test {

/// The message with which loading `scene` fails, or "loaded" when it does not.
inline std::string loadErrorOf(SceneLibrary& library, const std::string& scene) {
    try {
        library.loadOrThrow(scene);
    } catch (const LoadError& e) {
        return e.what();
    }
    return "loaded";
}

}  // namespace golazor::test
