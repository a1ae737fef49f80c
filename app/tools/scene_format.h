#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace golazor {

/// The one way scene files are written: two spaces of indent; the file's outermost object a line
/// per key; a value up to three levels deep (a vector, a component with one short action, an
/// object with a small component) on one line when it fits in `kSceneLineWidth` columns, and a
/// small object of values and vectors that does not with its fields packed, each
/// whole, as many to a line as fit; an object's keys in a fixed order
/// ("template", "name", "tag", "active", "position", "rotation", "scale", "set", "components",
/// "children"; a repeat's "repeat", "first" and "step" before them and its "objects" after), a
/// component's "type" and "enabled" first and its fields as written.
inline constexpr int kSceneLineWidth = 100;

/// The text of a scene, template or material file in that form, ending in a newline.
std::string formatSceneText(const nlohmann::ordered_json& doc);

/// Parses `text` and writes it in that form; throws nlohmann::json::parse_error when it is not JSON.
std::string formatSceneText(const std::string& text);

/// The .json files below `dir`, every folder down, in name order.
std::vector<std::string> sceneFilesBelow(const std::string& dir);

}  // namespace golazor
