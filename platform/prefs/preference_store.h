#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace golazor {

/// The game's preferences: ints, floats and strings by key, kept in memory and saved to a
/// SQLite file. Reads never touch the file; writes reach it at the next flush, which the
/// engine makes at the end of every frame.
class PreferenceStore {
  public:
    /// Opens or creates the store at `path` (creating missing parent folders); ":memory:" keeps it in memory
    /// only. Only a file that SQLite finds corrupt or not a database (and a full integrity check agrees),
    /// or whose table is not ours, is renamed aside (path + ".corrupt-<unix seconds>", then "-2", "-3"...
    /// when that name is taken) with one log line, and a fresh store is created. Any other failure (full
    /// disk, read-only file or folder, locked, not a regular file) leaves the file where it is: what can be
    /// read is read, changes are kept in memory, one line is logged and opening is tried again by later
    /// flushes.
    explicit PreferenceStore(const std::string& path);
    /// Flushes what is still unsaved, then closes the file.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// $XDG_DATA_HOME/golazor/preferences.db, else $HOME/.local/share/golazor/preferences.db.
    static std::string defaultPath();

    /// The stored int; 0 when missing or stored with another type.
    int32_t getInt(const std::string& key) const;
    /// The stored float; 0.0f when missing or stored with another type.
    float getFloat(const std::string& key) const;
    /// The stored string; "" when missing or stored with another type.
    std::string getString(const std::string& key) const;
    /// True when the key holds a value of any type.
    bool hasKey(const std::string& key) const;

    /// Visible to every later read at once; replaces a value of another type.
    void setInt(const std::string& key, int32_t value);
    /// Visible to every later read at once; replaces a value of another type.
    void setFloat(const std::string& key, float value);
    /// Visible to every later read at once; replaces a value of another type.
    void setString(const std::string& key, const std::string& value);

    /// Writes everything set since the last flush in one transaction; cheap when nothing changed. The engine
    /// calls it at the end of every frame. While the file cannot be written, the changes wait in memory and
    /// opening it again is tried at most once a second.
    void flush();

    /// The whole store as {"ints": {k: v}, "floats": {k: v}, "strings": {k: v}} (keys sorted), for dumps.
    nlohmann::json toJson() const;
    /// Writes every key of a JSON object of that same shape (unknown sections or wrong value types: throw
    /// std::runtime_error naming the key).
    void loadJson(const nlohmann::json& values);

    /// The path given at construction, also when the store fell back to memory only.
    const std::string& path() const;

  private:
    using Value = std::variant<int32_t, float, std::string>;

    using Values = std::unordered_map<std::string, Value>;

    struct OpenError {
        int code = 0;
        std::string message;
        // The file holds a database that is not ours: SQLite reads it, but our table is not in it.
        bool foreign = false;
        explicit operator bool() const { return code != 0; }
    };

    bool open();
    bool retryOpen(bool now);
    OpenError tryOpen();
    OpenError openConnection();
    OpenError checkTable();
    OpenError prepareStatements();
    OpenError loadRows();
    OpenError failure(int rc) const;
    bool isBroken(const OpenError& error) const;
    bool replaceBrokenFile(const OpenError& error);
    void keepFile(const OpenError& error);
    std::optional<size_t> readWithoutWriting();
    void merge(const Values& rows);
    bool moveAside(std::string& aside_path) const;
    void closeDatabase();
    void set(const std::string& key, Value value);
    void save(bool retry_now);
    bool writeDirty();

    std::string path_;
    Values values_;
    std::unordered_set<std::string> dirty_;
    // Null while the file cannot be written; the values then live on in memory.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    // True from a logged failure to open or save until saving works again, so a full disk gives one log
    // line, not one a frame.
    bool troubled_ = false;
    // Seconds of the steady clock at the last attempt to open the file.
    double last_open_attempt_ = 0.0;
};

}  // namespace golazor
