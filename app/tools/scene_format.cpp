#include "app/tools/scene_format.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace golazor {
namespace {

using nlohmann::ordered_json;

// A repeat's own keys ("repeat", "first", "step", "objects") stand around an object's.
constexpr std::array<std::string_view, 14> kObjectKeys = {
    "repeat",   "first",    "step",  "template", "name",       "tag",      "active",
    "position", "rotation", "scale", "set",      "components", "children", "objects"};
constexpr std::array<std::string_view, 2> kComponentKeys = {"type", "enabled"};

// A copy of `object` with the `first` keys, those it has, in that order, then the rest as written.
template <size_t N>
ordered_json withKeysFirst(const ordered_json& object, const std::array<std::string_view, N>& first) {
    ordered_json out = ordered_json::object();
    for (std::string_view key : first) {
        auto it = object.find(std::string(key));
        if (it != object.end()) out[std::string(key)] = *it;
    }
    for (const auto& [key, value] : object.items())
        if (!out.contains(key)) out[key] = value;
    return out;
}

ordered_json orderedObject(const ordered_json& desc);

ordered_json orderedList(const ordered_json& list, ordered_json (*order)(const ordered_json&)) {
    if (!list.is_array()) return list;
    ordered_json out = ordered_json::array();
    for (const ordered_json& item : list) out.push_back(order(item));
    return out;
}

ordered_json orderedComponent(const ordered_json& desc) {
    return desc.is_object() ? withKeysFirst(desc, kComponentKeys) : desc;
}

// A scene object: its own keys in order, and so its components and children.
ordered_json orderedObject(const ordered_json& desc) {
    if (!desc.is_object()) return desc;
    ordered_json out = withKeysFirst(desc, kObjectKeys);
    if (out.contains("components")) out["components"] = orderedList(out["components"], orderedComponent);
    if (out.contains("children")) out["children"] = orderedList(out["children"], orderedObject);
    if (out.contains("objects")) out["objects"] = orderedList(out["objects"], orderedObject);
    return out;
}

// A scene file holds "objects"; a template file is one object; anything else (the materials)
// keeps its keys as written.
ordered_json ordered(const ordered_json& doc) {
    if (!doc.is_object()) return doc;
    if (doc.contains("objects")) {
        ordered_json out = doc;
        out["objects"] = orderedList(doc["objects"], orderedObject);
        return out;
    }
    if (doc.contains("name") || doc.contains("template")) return orderedObject(doc);
    return doc;
}

int depth(const ordered_json& value) {
    if (!value.is_structured()) return 0;
    int deepest = 0;
    for (const ordered_json& item : value) deepest = std::max(deepest, depth(item));
    return deepest + 1;
}

std::string scalar(const ordered_json& value) {
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::strict);
}

// One line: [1, 2, 3], {"type": "Box", "size": [1, 1]}.
std::string oneLine(const ordered_json& value) {
    if (!value.is_structured()) return scalar(value);
    std::string out = value.is_array() ? "[" : "{";
    bool first = true;
    for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        if (value.is_object()) out += scalar(ordered_json(key)) + ": ";
        out += oneLine(item);
    }
    return out + (value.is_array() ? "]" : "}");
}

// A small object too long for one line, its fields packed: each whole, as many to a line as fit
// (a component's values take two or three lines, not one each). False, with nothing written, when
// a field alone is too long for a line.
bool writePacked(const ordered_json& value, int indent, std::string& out) {
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    const auto width = static_cast<size_t>(kSceneLineWidth);
    std::vector<std::string> fields;
    for (const auto& [key, item] : value.items()) {
        fields.push_back(scalar(ordered_json(key)) + ": " + oneLine(item));
        if (inner.size() + fields.back().size() + 1 > width) return false;
    }
    out += "{\n" + inner;
    size_t column = inner.size();
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string field = fields[i] + (i + 1 < fields.size() ? "," : "");
        if (column > inner.size() && column + 1 + field.size() > width) {
            out += "\n" + inner;
            column = inner.size();
        } else if (column > inner.size()) {
            out += " ";
            ++column;
        }
        out += field;
        column += field.size();
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "}";
    return true;
}

// `value`, the value of `key` ("" in a list), written at `indent`, its first line starting at
// column `column` (after its key); a file's outermost value always takes a line per item.
void write(const ordered_json& value, const std::string& key, int indent, size_t column, std::string& out) {
    const std::string line = oneLine(value);
    // One more column for the comma that may follow.
    const bool fits = column + line.size() + 1 <= static_cast<size_t>(kSceneLineWidth);
    const bool outermost = indent == 0;
    // Three levels hold a component with one short action, or an object with a small component;
    // a list of objects goes on one line only when they are as small as a template's name.
    const bool holds_objects = key == "children" || key == "objects";
    const bool one_line = !outermost && depth(value) <= (holds_objects ? 2 : 3) && fits;
    if (!value.is_structured() || value.empty() || one_line) {
        out += line;
        return;
    }
    const bool small = !outermost && depth(value) <= 2;
    if (small && value.is_object() && writePacked(value, indent, out)) return;
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    out += value.is_array() ? "[\n" : "{\n";
    size_t left = value.size();
    for (const auto& [item_key, item] : value.items()) {
        out += inner;
        const std::string label = value.is_object() ? scalar(ordered_json(item_key)) + ": " : "";
        out += label;
        write(item, value.is_object() ? item_key : std::string(), indent + 2, inner.size() + label.size(),
              out);
        out += --left > 0 ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + (value.is_array() ? "]" : "}");
}

}  // namespace

std::string formatSceneText(const ordered_json& doc) {
    std::string out;
    write(ordered(doc), "", 0, 0, out);
    return out + "\n";
}

std::string formatSceneText(const std::string& text) {
    return formatSceneText(ordered_json::parse(text));
}

std::vector<std::string> sceneFilesBelow(const std::string& dir) {
    std::vector<std::string> files;
    if (!std::filesystem::is_directory(dir)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace golazor
