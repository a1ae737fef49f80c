// Writes every scene file below a folder in the one form scene files take (see scene_format.h).
//
//     golazor_format_scenes [--check] [DIR]
//
// Without --check it rewrites the files not in that form and names them; with --check it only
// names them and exits 1 when there is any. DIR is "scenes" unless given. A file that is not
// JSON is named with the reason and left as it is; the exit code is then 1 as well.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/tools/scene_format.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string dir = "scenes";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "usage: golazor_format_scenes [--check] [DIR]\n";
            return 2;
        } else {
            dir = arg;
        }
    }
    const auto files = golazor::sceneFilesBelow(dir);
    if (files.empty()) {
        std::cerr << dir << ": no scene files\n";
        return 2;
    }
    int off_form = 0;
    int broken = 0;
    for (const std::string& path : files) {
        const std::string text = readAll(path);
        std::string formatted;
        try {
            formatted = golazor::formatSceneText(text);
        } catch (const nlohmann::json::exception& e) {
            std::cout << path << ": not valid JSON, left as it is: " << e.what() << "\n";
            ++broken;
            continue;
        }
        if (formatted == text) continue;
        ++off_form;
        std::cout << path << (check ? ": not in scene form\n" : ": rewritten\n");
        if (!check) std::ofstream(path, std::ios::binary | std::ios::trunc) << formatted;
    }
    return broken > 0 || (check && off_form > 0) ? 1 : 0;
}
