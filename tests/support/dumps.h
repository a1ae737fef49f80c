#pragma once

// Reading the headless runner's dumps in tests.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/headless_runner.h"

namespace golazor::test {

/// The object at `path` in a dump; a test failure and an empty value when it is not there.
inline const nlohmann::json& objectAt(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& o : dump["objects"])
        if (o["path"] == path) return o;
    static const nlohmann::json none;
    ADD_FAILURE() << "no " << path << " in dump";
    return none;
}

/// Whether the object at `path` is active with all its parents.
inline bool shownIn(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json& o = objectAt(dump, path);
    return o.is_object() && o["active_in_hierarchy"].get<bool>();
}

/// The label text of the object at `path`.
inline std::string labelIn(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json& o = objectAt(dump, path);
    return o.is_object() ? o.value("label", "") : std::string();
}

/// The dump taken under `name`; a test failure and an empty value when there is none.
inline const nlohmann::json& dumpNamed(const HeadlessResult& r, const std::string& name) {
    for (const auto& [n, d] : r.dumps)
        if (n == name) return d;
    static const nlohmann::json none;
    ADD_FAILURE() << "no dump " << name;
    return none;
}

}  // namespace golazor::test
