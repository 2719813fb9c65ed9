#pragma once
// One SQLite file owned by the game: opened in WAL mode with a schema version, and moved aside
// (never deleted) when it is corrupt or from a newer build, so a bad file costs defaults, not a
// crash. Shared by the key-value store and the notification store.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating) `path`. A new file gets `createSql` and `version`; a corrupt file or one
    // of a higher version is renamed with a ".corrupt-<time>" or ".newer-<time>" suffix and a
    // fresh one is made. `what` names the file in the single log line any failure writes, and
    // `fallback` says what the game does instead ("values are kept in memory for this run").
    // False when no writable database could be had.
    bool Open(const std::string& path, int version, const char* createSql, std::string_view what,
              std::string_view fallback);
    void Close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Runs SQL without parameters (schema, transactions). False with SQLite's message.
    bool Exec(const char* sql, std::string* error = nullptr);
    std::string LastError() const;

    // A prepared statement; values are always bound, never spliced into the SQL text.
    class Statement {
    public:
        Statement(const SqliteDatabase& db, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool ok() const { return stmt_ != nullptr; }
        Statement& Bind(int index, int64_t value);
        Statement& Bind(int index, double value);
        Statement& Bind(int index, std::string_view value);
        // SQLITE_ROW, SQLITE_DONE or an error code (the one preparing gave, when it failed).
        int Step();
        bool Run(); // steps to the end; true on SQLITE_DONE
        void Reset();

        int64_t Int(int column) const;
        double Real(int column) const;
        std::string Text(int column) const;

    private:
        sqlite3_stmt* stmt_ = nullptr;
        int prepareError_; // what Step answers for a statement that could not be prepared
    };

private:
    enum class Check { Good, Corrupt, Newer, Unwritable };
    Check Prepare(int version, const char* createSql, std::string& reason);
    bool MoveAside(const std::string& suffix, std::string& movedTo, std::string& reason);

    sqlite3* db_ = nullptr;
    std::string path_;
};

} // namespace engine
