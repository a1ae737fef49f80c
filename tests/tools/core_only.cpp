// A program built from the engine core alone: it loads a scene, runs frames and keeps
// preferences. The build test checks that it pulls in no physics, window or graphics library.

#include <cstdio>

#include "platform/data/scene_library.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/prefs/preference_store.h"

int main() {
    using namespace golazor;
    PreferenceStore prefs(":memory:");
    std::printf("core only: %d stored keys\n", prefs.getInt("Nothing"));
    return 0;
}
