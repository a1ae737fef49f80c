#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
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
    /// only. A file that cannot be opened or is corrupt is renamed aside (path + ".corrupt-<unix seconds>")
    /// with one log line, and a fresh store is created.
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
    /// calls it at the end of every frame.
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

    struct OpenError {
        int code = 0;
        std::string message;
        explicit operator bool() const { return code != 0; }
    };

    void open();
    OpenError tryOpen();
    OpenError openConnection();
    OpenError checkTable();
    OpenError prepareStatements();
    OpenError loadRows();
    OpenError failure(int rc) const;
    bool moveAside(std::string& aside_path);
    void closeDatabase();
    void set(const std::string& key, Value value);
    bool writeDirty();

    std::string path_;
    std::unordered_map<std::string, Value> values_;
    std::unordered_set<std::string> dirty_;
    // Null when the store could not be opened at all; the game then runs on memory only.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    // True while flushes keep failing, so a full disk gives one log line, not one a frame.
    bool failing_ = false;
};

}  // namespace golazor
