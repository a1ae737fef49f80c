#pragma once

// What the picture tests share: running the screenshot tool and reading the PNGs it writes.

#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace golazor::test {

/// Runs `command` in a shell and returns what it printed on both outputs; `status` gets its exit
/// status as pclose gives it (-1 when it could not be started).
inline std::string runCommand(const std::string& command, int& status) {
    std::string output;
    status = -1;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[65536];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    status = pclose(pipe);
    return output;
}

/// An RGB picture, rows from the top; empty when the file could not be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    unsigned char* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline Picture loadPicture(const std::string& png) {
    Picture p;
    int channels = 0;
    if (unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &channels, 3)) {
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

}  // namespace golazor::test
