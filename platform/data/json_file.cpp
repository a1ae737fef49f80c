#include "platform/data/json_file.h"

#include <filesystem>
#include <fstream>
#include <ios>

#include "platform/core/registry.h"

namespace golazor {
namespace {

using nlohmann::json;

// Thrown from the parser's callback when the text nests too deep.
struct TooDeep {};

// What is at `path` when it is not a file that can be read, or empty when it is one.
std::string notAFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return "no such file";
    if (error) return "cannot be read: " + error.message();
    switch (status.type()) {
        case std::filesystem::file_type::regular:
            return "";
        case std::filesystem::file_type::directory:
            return "is a folder, not a file";
        case std::filesystem::file_type::fifo:
            return "is a FIFO, not a file";
        default:
            return "is not a regular file";
    }
}

}  // namespace

json readJsonDocument(const std::string& path) {
    if (const std::string why = notAFile(path); !why.empty()) throw LoadError(path + ": " + why);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path + ": cannot be read");
    // The last object name read, so an error the parser gives no place for still says where.
    std::string last_key;
    std::string last_name;
    const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        if (event == json::parse_event_t::key) last_key = parsed.get<std::string>();
        if (event == json::parse_event_t::value && last_key == "name" && parsed.is_string())
            last_name = parsed.get<std::string>().substr(0, 64);
        return true;
    };
    const auto where = [&] {
        return last_name.empty() ? std::string() : " after object '" + last_name + "'";
    };
    try {
        return json::parse(in, watch);
    } catch (const TooDeep&) {
        throw LoadError(path + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels" + where());
    } catch (const json::exception& e) {
        throw LoadError(path + ": not valid JSON" + where() + ": " + e.what());
    } catch (const std::ios_base::failure& e) {
        throw LoadError(path + ": cannot be read: " + e.what());
    }
}

}  // namespace golazor
