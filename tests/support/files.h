#pragma once

// Reading what a test's program left on disk.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace golazor::test {

/// The whole file, byte for byte; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// What a separate read-only connection finds in a database: the integrity check's first answer
/// ("ok" for a sound file), or SQLite's message when it cannot even ask.
inline std::string integrityOf(const std::filesystem::path& db) {
    sqlite3* connection = nullptr;
    sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    std::string answer = sqlite3_errmsg(connection);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(connection);
    return answer;
}

}  // namespace golazor::test
