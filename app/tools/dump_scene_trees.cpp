// Prints the built trees of every scene and template of a scene folder as canonical JSON (see
// scene_trees.h), to show that two folders build the same scenes. Exits 1 when a scene fails
// to load.
//
//     golazor_dump_scene_trees [DIR] > trees.json

#include <iostream>

#include "app/tools/scene_trees.h"

int main(int argc, char** argv) {
    const golazor::SceneTrees dump = golazor::dumpSceneTrees(argc > 1 ? argv[1] : "scenes");
    std::cout << dump.trees.dump(1) << "\n";
    return dump.failed_scenes == 0 ? 0 : 1;
}
