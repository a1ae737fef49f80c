#include "platform/prefs/preference_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/core/log.h"

namespace golazor {
namespace {

constexpr const char* kMemoryPath = ":memory:";
constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";
constexpr const char* kKindString = "string";
// Opening a file that cannot be written is tried again at most this often, in seconds.
constexpr double kSecondsBetweenOpenAttempts = 1.0;
// Names a file moved aside may take within one second.
constexpr int kMostCopiesASecond = 100;

// Runs one statement that returns at most one row and gives its first column as text.
int queryText(sqlite3* db, const char* sql, std::string& result) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        result.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Only SQLite's own word that the bytes are damaged or no database counts against the file.
// A full disk, a read-only file or folder, a lock held by another copy of the game or an I/O
// error say nothing about it, and moving a healthy file aside for those would lose the
// player's settings at the next start.
bool sqliteSaysBroken(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A second opinion from a connection of its own that reads every page. When it cannot run at
// all (the disk went away, say), the file gets the benefit of the doubt.
bool fullCheckFindsDamage(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string answer;
    if (rc == SQLITE_OK) rc = queryText(db, "PRAGMA integrity_check", answer);
    sqlite3_close_v2(db);
    return sqliteSaysBroken(rc) || (rc == SQLITE_OK && answer != "ok");
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A path as a SQLite URI, which gives the read-only and immutable options.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + query;
}

// Renames without ever replacing what is already at `to`; false with EEXIST when it is taken.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither the flag nor hard links; its one thread cannot race.
    if (::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails on a taken name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
#endif
}

// Floats go to a REAL column as doubles, which hold every float exactly. SQLite turns a
// NaN into NULL, so a float row holding NULL reads back as NaN.
float floatFromColumn(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(stmt, column));
}

std::string stringFromColumn(sqlite3_stmt* stmt, int column) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// Unsaved floats compare by their bits, so that 0.0 and -0.0 differ and a NaN equals itself.
bool sameValue(const std::variant<int32_t, float, std::string>& a,
               const std::variant<int32_t, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}

bool intFromJson(const nlohmann::json& value, int32_t& number) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    } else {
        auto wide = value.get<int64_t>();
        if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
            return false;
        }
    }
    number = static_cast<int32_t>(value.get<int64_t>());
    return true;
}

// A finite double beyond the float range has no float to become.
bool floatFromJson(const nlohmann::json& value, float& real) {
    if (!value.is_number()) return false;
    auto wide = value.get<double>();
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) return false;
    real = static_cast<float>(wide);
    return true;
}

using Rows = std::unordered_map<std::string, std::variant<int32_t, float, std::string>>;

// Every row of our table into `rows`. A row of a kind this game does not know is named in
// `unknown` and ends the reading.
int readRows(sqlite3* db, Rows& rows, std::string& unknown) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = stringFromColumn(select, 0);
        std::string kind = stringFromColumn(select, 1);
        if (kind == kKindInt) {
            rows[key] = static_cast<int32_t>(sqlite3_column_int(select, 2));
        } else if (kind == kKindFloat) {
            rows[key] = floatFromColumn(select, 2);
        } else if (kind == kKindString) {
            rows[key] = stringFromColumn(select, 2);
        } else {
            unknown = "key " + key + " has unknown kind " + kind;
            break;
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

}  // namespace

PreferenceStore::PreferenceStore(const std::string& path) : path_(path) {
    open();
}

PreferenceStore::~PreferenceStore() {
    save(true);
    closeDatabase();
}

std::string PreferenceStore::defaultPath() {
    // Relative or empty values of XDG_DATA_HOME are invalid and fall back to the home folder.
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        data = xdg;
    } else {
        data = std::filesystem::path(homeFolder()) / ".local" / "share";
    }
    return (data / "golazor" / "preferences.db").string();
}

// Opening is the one place that decides between the stored file, a fresh file and memory
// only; whatever happens, the game starts. True when the file is open for writing.
bool PreferenceStore::open() {
    last_open_attempt_ = steadySeconds();
    OpenError error = tryOpen();
    if (!error) return true;
    closeDatabase();
    if (isBroken(error)) return replaceBrokenFile(error);
    keepFile(error);
    return false;
}

bool PreferenceStore::retryOpen(bool now) {
    if (!now && steadySeconds() - last_open_attempt_ < kSecondsBetweenOpenAttempts) return false;
    return open();
}

PreferenceStore::OpenError PreferenceStore::tryOpen() {
    if (OpenError error = openConnection()) return error;
    if (OpenError error = checkTable()) return error;
    if (OpenError error = prepareStatements()) return error;
    return loadRows();
}

// Nothing is written to the file before it has passed every check, so a file moved aside
// stays exactly as it was found.
PreferenceStore::OpenError PreferenceStore::openConnection() {
    if (path_ != kMemoryPath) {
        // SQLite would take a device node for an empty database and a folder for a file it
        // cannot open; neither is ever the store's to use or to move.
        std::error_code ignored;
        auto status = std::filesystem::status(path_, ignored);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            return {SQLITE_CANTOPEN, "not a regular file"};
        }
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    // SQLite quietly opens a file it may not write for reading only; every flush would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) return {SQLITE_READONLY, "the file is read-only"};
    // Extended codes tell a full disk from a broken file more precisely.
    sqlite3_extended_result_codes(db_, 1);
    std::string answer;
    if ((rc = queryText(db_, "PRAGMA quick_check", answer)) != SQLITE_OK) return failure(rc);
    if (answer != "ok") return {SQLITE_CORRUPT, "integrity check: " + answer};
    return {};
}

PreferenceStore::OpenError PreferenceStore::checkTable() {
    // A table of that name with other columns would take our writes and lose them.
    const char* columns =
        "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') ORDER BY cid)";
    std::string answer;
    int rc = queryText(db_, columns, answer);
    if (rc != SQLITE_OK) return failure(rc);
    if (!answer.empty() && answer != "key,kind,value") {
        return {SQLITE_CORRUPT, "table prefs has columns " + answer, true};
    }

    // In WAL mode with synchronous=NORMAL a commit is in the operating system's hands as soon
    // as it returns, so killing the game never loses a flushed frame nor corrupts the file.
    // This is not safe against a power cut, which can lose the last few commits (though
    // still not the file itself).
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        if ((rc = queryText(db_, pragma, answer)) != SQLITE_OK) return failure(rc);
    }
    const char* create =
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) "
        "WITHOUT ROWID";
    rc = sqlite3_exec(db_, create, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? OpenError{} : failure(rc);
}

PreferenceStore::OpenError PreferenceStore::prepareStatements() {
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails the flush before any
    // work is done rather than halfway through it.
    const char* upsert = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
    int rc = sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    return {};
}

PreferenceStore::OpenError PreferenceStore::loadRows() {
    Rows rows;
    std::string unknown;
    int rc = readRows(db_, rows, unknown);
    if (!unknown.empty()) return {SQLITE_CORRUPT, unknown, true};
    if (rc != SQLITE_OK) return failure(rc);
    merge(rows);
    return {};
}

// The file's rows join what the game holds in memory. A change the game made while the file
// could not be written wins over the file; a value the game holds that the file lacks (read
// from a file since moved aside, or set before a fresh file could be made) is saved again.
void PreferenceStore::merge(const Values& rows) {
    for (const auto& [key, value] : rows) {
        if (!dirty_.contains(key)) values_[key] = value;
    }
    for (const auto& [key, value] : values_) {
        if (!rows.contains(key)) dirty_.insert(key);
    }
}

PreferenceStore::OpenError PreferenceStore::failure(int rc) const {
    return {rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
}

bool PreferenceStore::isBroken(const OpenError& error) const {
    if (error.foreign) return true;
    return sqliteSaysBroken(error.code) && fullCheckFindsDamage(path_);
}

bool PreferenceStore::replaceBrokenFile(const OpenError& error) {
    std::string aside_path;
    if (!moveAside(aside_path)) {
        if (!troubled_) {
            Log::write("preferences: " + path_ + " is unreadable (" + error.message +
                       ") and cannot be moved aside; playing on defaults, keeping changes in memory");
        }
        troubled_ = true;
        return false;
    }
    Log::write("preferences: " + path_ + " is unreadable (" + error.message + "); moved it to " + aside_path +
               " and started on defaults");
    if (OpenError again = tryOpen()) {
        closeDatabase();
        if (!troubled_) {
            Log::write("preferences: cannot create " + path_ + " (" + again.message +
                       "); keeping changes in memory");
        }
        troubled_ = true;
        return false;
    }
    return true;
}

// The file stays as it is. At the first failure the game gets whatever can be read from it;
// later attempts only try to open it for writing again.
void PreferenceStore::keepFile(const OpenError& error) {
    if (troubled_) return;
    troubled_ = true;
    std::error_code ignored;
    std::optional<size_t> read;
    if (std::filesystem::is_regular_file(path_, ignored)) read = readWithoutWriting();
    if (read) {
        Log::write("preferences: cannot write to " + path_ + " (" + error.message + "); read " +
                   std::to_string(*read) +
                   " settings from it, keeping changes in memory until it can be written");
    } else {
        Log::write("preferences: cannot open " + path_ + " (" + error.message +
                   "); playing on defaults, keeping changes in memory until it can be written");
    }
}

// Reads the rows with connections that write nothing the reading does not need, in turn: a
// plain read-only one; a read-write one in exclusive locking mode, which keeps the index of
// the write-ahead log in memory where a full disk cannot grow the shared-memory file; one
// that takes the file as immutable, the only way into a WAL-mode file in a read-only folder
// (it misses what the log holds, which a later open brings in). The number of rows read, or
// nothing when every way fails.
std::optional<size_t> PreferenceStore::readWithoutWriting() {
    struct Way {
        const char* query;
        int flags;
        bool exclusive;
    };
    const Way ways[] = {{"?mode=ro", SQLITE_OPEN_READONLY, false},
                        {"", SQLITE_OPEN_READWRITE, true},
                        {"?mode=ro&immutable=1", SQLITE_OPEN_READONLY, false}};
    for (const Way& way : ways) {
        sqlite3* db = nullptr;
        int rc =
            sqlite3_open_v2(fileUri(path_, way.query).c_str(), &db, way.flags | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK && way.exclusive)
            rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        Rows rows;
        std::string unknown;
        if (rc == SQLITE_OK) rc = readRows(db, rows, unknown);
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK && unknown.empty()) {
            merge(rows);
            return rows.size();
        }
    }
    return std::nullopt;
}

// Two files moved aside in the same second get names of their own: "-2", "-3" and so on.
bool PreferenceStore::moveAside(std::string& aside_path) const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string stamp =
        path_ + ".corrupt-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    bool moved = false;
    for (int copy = 1; copy <= kMostCopiesASecond && !moved; ++copy) {
        aside_path = copy == 1 ? stamp : stamp + "-" + std::to_string(copy);
        moved = renameNoReplace(path_, aside_path);
        if (!moved && errno != EEXIST) return false;
    }
    if (!moved) return false;
    // A write-ahead log or rollback journal left beside the bad file belongs to it: replayed
    // into the fresh file it would bring the damage back. They all go with it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path_ + suffix, ignored)) {
            std::filesystem::rename(path_ + suffix, aside_path + suffix, ignored);
            std::filesystem::remove(path_ + suffix, ignored);
        }
    }
    return true;
}

void PreferenceStore::closeDatabase() {
    for (sqlite3_stmt** stmt : {&begin_, &upsert_, &commit_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int32_t PreferenceStore::getInt(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int32_t* value = std::get_if<int32_t>(&it->second);
    return value ? *value : 0;
}

float PreferenceStore::getFloat(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0.0f;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : 0.0f;
}

std::string PreferenceStore::getString(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return "";
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : "";
}

bool PreferenceStore::hasKey(const std::string& key) const {
    return values_.contains(key);
}

void PreferenceStore::setInt(const std::string& key, int32_t value) {
    set(key, value);
}

void PreferenceStore::setFloat(const std::string& key, float value) {
    set(key, value);
}

void PreferenceStore::setString(const std::string& key, const std::string& value) {
    set(key, value);
}

// Game code may write the same value every frame; only a change costs a write at the flush.
void PreferenceStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(key, std::move(value));
    } else if (sameValue(it->second, value)) {
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_.insert(key);
}

void PreferenceStore::flush() {
    save(false);
}

void PreferenceStore::save(bool retry_now) {
    if (dirty_.empty()) return;
    // Until the file can be written again, the changes wait in memory.
    if (!db_ && !retryOpen(retry_now)) return;
    if (writeDirty()) {
        dirty_.clear();
        if (troubled_) Log::write("preferences: saving to " + path_ + " works again");
        troubled_ = false;
        return;
    }
    std::string reason = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!troubled_) {
        Log::write("preferences: cannot save to " + path_ + " (" + reason +
                   "); keeping the changes to try again");
    }
    troubled_ = true;
}

bool PreferenceStore::writeDirty() {
    auto run = [](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    if (!run(begin_)) return false;
    for (const std::string& key : dirty_) {
        const Value& value = values_.at(key);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int32_t* number = std::get_if<int32_t>(&value)) {
            sqlite3_bind_text(upsert_, 2, kKindInt, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *number);
        } else if (const float* real = std::get_if<float>(&value)) {
            sqlite3_bind_text(upsert_, 2, kKindFloat, -1, SQLITE_STATIC);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(*real));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 2, kKindString, -1, SQLITE_STATIC);
            sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        bool written = run(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (!written) return false;
    }
    return run(commit_);
}

nlohmann::json PreferenceStore::toJson() const {
    nlohmann::json result = {{"ints", nlohmann::json::object()},
                             {"floats", nlohmann::json::object()},
                             {"strings", nlohmann::json::object()}};
    // nlohmann::json keeps object keys in a std::map, which sorts them.
    for (const auto& [key, value] : values_) {
        if (const int32_t* number = std::get_if<int32_t>(&value)) {
            result["ints"][key] = *number;
        } else if (const float* real = std::get_if<float>(&value)) {
            result["floats"][key] = *real;
        } else {
            result["strings"][key] = std::get<std::string>(value);
        }
    }
    return result;
}

// Everything is checked before the first write, so a bad document changes nothing.
void PreferenceStore::loadJson(const nlohmann::json& values) {
    if (!values.is_object()) throw std::runtime_error("preferences: expected an object of sections");
    std::vector<std::pair<std::string, Value>> parsed;
    for (const auto& [section, entries] : values.items()) {
        if (section != "ints" && section != "floats" && section != "strings") {
            throw std::runtime_error("preferences: unknown section \"" + section + "\"");
        }
        if (!entries.is_object()) {
            throw std::runtime_error("preferences: section \"" + section + "\" is not an object");
        }
        for (const auto& [key, value] : entries.items()) {
            auto wrong = [&key = key, &section = section, &value = value] {
                return std::runtime_error("preferences: key \"" + key + "\" in \"" + section +
                                          "\" has the wrong type: " + value.dump());
            };
            if (section == "ints") {
                int32_t number = 0;
                if (!intFromJson(value, number)) throw wrong();
                parsed.emplace_back(key, number);
            } else if (section == "floats") {
                float real = 0.0f;
                if (!floatFromJson(value, real)) throw wrong();
                parsed.emplace_back(key, real);
            } else {
                if (!value.is_string()) throw wrong();
                parsed.emplace_back(key, value.get<std::string>());
            }
        }
    }
    for (auto& [key, value] : parsed) set(key, std::move(value));
}

const std::string& PreferenceStore::path() const {
    return path_;
}

}  // namespace golazor
