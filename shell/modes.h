#pragma once

#include <string_view>

namespace golazor {

/// A playing scene is one whose name the text "Classic|Endless|Inferno" contains. The test is a
/// plain substring search on purpose: the modes have always been told apart this way.
inline bool isPlayingScene(std::string_view scene) {
    return std::string_view("Classic|Endless|Inferno").find(scene) != std::string_view::npos;
}

/// A menu scene is one whose name the text "Menu|Ranking|Config" contains.
inline bool isMenuScene(std::string_view scene) {
    return std::string_view("Menu|Ranking|Config").find(scene) != std::string_view::npos;
}

}  // namespace golazor
