#pragma once
// One SQLite file owned by the game: opened in WAL mode with a schema version, and moved aside
// (never deleted) when it is corrupt, of another layout or from a newer build, so a bad file
// costs defaults, not a crash. Shared by the key-value store and the notification store.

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

    // Opens (creating) `path`. A new file gets `createSql` and `version`; a corrupt file, one
    // whose tables are not the ones `createSql` makes, or one of a higher version is moved
    // aside with a ".corrupt-<time>" or ".newer-<time>" suffix (its -wal and -shm files with
    // it) and a fresh one is made. `what` names the file in the single log line any failure
    // writes, and `fallback` says what the game does instead ("values are kept in memory for
    // this run"). With `readOnlyNote`, a file that exists but cannot be written (a full disk,
    // a read-only file, a folder where its -shm or -wal file belongs) is opened read-only
    // instead, and the note says in the log line what becomes of changes. False when no
    // database could be had; isReadOnly() tells a read-only one from a writable one.
    bool Open(const std::string& path, int version, const char* createSql, std::string_view what,
              std::string_view fallback, std::string_view readOnlyNote = {});
    // After a read-only Open: closes the read-only connection and opens the same file
    // read-write as Open would, but without a log line and without moving anything aside.
    // True when it now takes writes; otherwise the database stays closed.
    bool ReopenWritable();
    void Close();
    bool isOpen() const { return db_ != nullptr; }
    bool isReadOnly() const { return db_ != nullptr && readOnly_; }
    const std::string& path() const { return path_; }

    // Runs SQL without parameters (schema, transactions). False with SQLite's message.
    bool Exec(const char* sql, std::string* error = nullptr);
    std::string LastError() const;

    // A prepared statement; values are always bound, never spliced into the SQL text.
    class Statement {
    public:
        Statement(const SqliteDatabase& db, const char* sql);
        Statement(sqlite3* db, const char* sql);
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
        bool Next(); // to the next row; false at the end or on an error
        void Reset();

        // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
        int Type(int column) const;
        int64_t Int(int column) const;
        double Real(int column) const;
        std::string Text(int column) const;

    private:
        sqlite3_stmt* stmt_ = nullptr;
        int prepareError_; // what Step answers for a statement that could not be prepared
    };

    // Tests stop a move aside between two of its file operations, as a kill would. Called
    // after each one; null (the default) for none.
    using FileStepHook = void (*)();
    static void SetMoveAsideHookForTesting(FileStepHook hook);

private:
    enum class Check { Good, Corrupt, Foreign, Newer, Unwritable };
    Check Inspect(int version, const char* createSql, int& stored, std::string& reason);
    Check Prepare(int version, const char* createSql, std::string& reason);
    Check OpenReadOnly(int version, const char* createSql, std::string& reason);
    bool MoveAside(const std::string& suffix, std::string& movedTo, std::string& reason);

    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    std::string path_;
    int version_ = 0;
    std::string createSql_;
};

} // namespace engine
