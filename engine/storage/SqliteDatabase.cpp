#include "engine/storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

SqliteDatabase::FileStepHook& MoveAsideHook()
{
    static SqliteDatabase::FileStepHook hook = nullptr;
    return hook;
}

ENGINE_PROCESS_STATE("SqliteDatabase.moveAsideHook", Settings, [] { MoveAsideHook() = nullptr; })

void AfterFileStep()
{
    if (MoveAsideHook()) MoveAsideHook()();
}

std::string TimeSuffix()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool IsCorruption(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Problems of access rather than of the bytes: the file may be perfectly good. A lock held by
// another copy of the game is one of them, never a reason to move the file aside.
bool IsUnwritable(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_AUTH || primary == SQLITE_BUSY ||
           primary == SQLITE_LOCKED;
}

// Always a URI, its path escaped: a folder with '#', '?' or '%' in its name, or one that
// starts with "file:", then names the same file as it does for every other program.
std::string UriFor(const std::string& path, std::string_view query)
{
    std::string uri = Paths::FileUrl(path);
    if (!query.empty()) uri.append("?").append(query);
    return uri;
}

// The schema objects a database holds, each table with its columns, as text to compare. False
// (with the code) when the schema cannot be read.
bool SchemaOf(sqlite3* db, std::string& out, int& rc)
{
    out.clear();
    SqliteDatabase::Statement objects(db, "SELECT type, name, tbl_name FROM sqlite_master "
                                          "WHERE name <> 'sqlite_sequence' AND name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' "
                                          "ORDER BY type, name");
    SqliteDatabase::Statement columns(db, "SELECT name, type, \"notnull\", quote(dflt_value), pk FROM pragma_table_info(?1)");
    while ((rc = objects.Step()) == SQLITE_ROW) {
        const std::string type = objects.Text(0), name = objects.Text(1);
        out += type + ' ' + name + " on " + objects.Text(2) + '\n';
        if (type != "table") continue;
        columns.Reset();
        columns.Bind(1, std::string_view(name));
        while ((rc = columns.Step()) == SQLITE_ROW)
            out += "  " + columns.Text(0) + ' ' + columns.Text(1) + ' ' + columns.Text(2) + ' ' + columns.Text(3) + ' ' +
                   columns.Text(4) + '\n';
        if (rc != SQLITE_DONE) return false;
    }
    return rc == SQLITE_DONE;
}

// What `createSql` makes, built in memory.
std::string ExpectedSchema(const char* createSql)
{
    sqlite3* db = nullptr;
    std::string schema;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    if (rc == SQLITE_OK && sqlite3_exec(db, createSql, nullptr, nullptr, nullptr) == SQLITE_OK) SchemaOf(db, schema, rc);
    sqlite3_close_v2(db);
    return schema;
}

} // namespace

void SqliteDatabase::SetMoveAsideHookForTesting(FileStepHook hook) { MoveAsideHook() = hook; }

SqliteDatabase::~SqliteDatabase() { Close(); }

void SqliteDatabase::Close()
{
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqliteDatabase::LastError() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

bool SqliteDatabase::Exec(const char* sql, std::string* error)
{
    if (!db_) {
        if (error) *error = "not open";
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

SqliteDatabase::Check SqliteDatabase::Inspect(int version, const char* createSql, int& stored, std::string& reason)
{
    // A file SQLite cannot read as a database (or any error not about access) is corrupt.
    auto classify = [&](int rc) {
        reason = sqlite3_errmsg(db_);
        return IsUnwritable(rc) ? Check::Unwritable : Check::Corrupt;
    };
    // Another copy of the game holding the file makes a save fail (and retry later) rather
    // than stall the frame.
    sqlite3_busy_timeout(db_, 250);

    {
        Statement q(*this, "PRAGMA user_version");
        const int rc = q.Step();
        if (rc != SQLITE_ROW) return classify(rc);
        stored = static_cast<int>(q.Int(0));
    }
    if (stored > version) {
        reason = "schema version " + std::to_string(stored) + " is newer than this build's " + std::to_string(version);
        return Check::Newer;
    }
    if (stored == 0) {
        // Version 0 is a file we have not set up yet; one that already holds tables is not ours.
        Statement tables(*this, "SELECT count(*) FROM sqlite_master");
        const int rc = tables.Step();
        if (rc != SQLITE_ROW) return classify(rc);
        if (tables.Int(0) > 0) {
            reason = "holds tables of an unknown layout";
            return Check::Foreign;
        }
    }
    {
        Statement check(*this, "PRAGMA quick_check");
        const int rc = check.Step();
        if (rc != SQLITE_ROW) return classify(rc);
        if (check.Text(0) != "ok") {
            reason = "integrity check failed: " + check.Text(0);
            return Check::Corrupt;
        }
    }
    if (stored > 0) {
        // The version alone does not prove the layout: a table dropped or renamed by hand (or
        // by another program) would make every save fail.
        std::string schema;
        int rc = SQLITE_OK;
        if (!SchemaOf(db_, schema, rc)) return classify(rc);
        if (schema != ExpectedSchema(createSql)) {
            reason = "has tables other than the ones this build writes";
            return Check::Foreign;
        }
    }
    return Check::Good;
}

SqliteDatabase::Check SqliteDatabase::Prepare(int version, const char* createSql, std::string& reason)
{
    int stored = 0;
    if (const Check c = Inspect(version, createSql, stored, reason); c != Check::Good) return c;
    {
        Statement wal(*this, "PRAGMA journal_mode=WAL");
        const int rc = wal.Step();
        if (rc != SQLITE_ROW) {
            reason = sqlite3_errmsg(db_);
            return IsCorruption(rc) ? Check::Corrupt : Check::Unwritable;
        }
        if (wal.Text(0) != "wal") {
            reason = "the folder does not allow a write-ahead log";
            return Check::Unwritable;
        }
    }
    // A flushed write must survive the process dying right after the commit.
    Exec("PRAGMA synchronous=FULL");
    // A new file gets its tables; an existing one must show now that it takes a write (a
    // read-only file, or a folder where its -shm file belongs, opens and reads, then refuses
    // every save).
    const std::string setVersion = "PRAGMA user_version=" + std::to_string(stored == 0 ? version : stored);
    std::string error;
    if (!Exec("BEGIN IMMEDIATE", &error) || (stored == 0 && !Exec(createSql, &error)) || !Exec(setVersion.c_str(), &error) ||
        !Exec("COMMIT", &error)) {
        const int rc = sqlite3_extended_errcode(db_);
        Exec("ROLLBACK");
        // Another copy of the game saving right now proves the file takes writes.
        if (stored > 0 && (rc & 0xff) == SQLITE_BUSY) return Check::Good;
        reason = error;
        return IsCorruption(rc) ? Check::Corrupt : Check::Unwritable;
    }
    return Check::Good;
}

SqliteDatabase::Check SqliteDatabase::OpenReadOnly(int version, const char* createSql, std::string& reason)
{
    // Most faithful first: with locks and the shared index; with the index only read (a full
    // disk cannot grow it); the main file alone, for when the -wal file cannot be opened at
    // all (and so holds nothing to read).
    static constexpr const char* kModes[] = {"mode=ro", "mode=ro&readonly_shm=1", "mode=ro&immutable=1"};
    Check check = Check::Unwritable;
    for (const char* mode : kModes) {
        Close();
        const int rc = sqlite3_open_v2(UriFor(path_, mode).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            continue;
        }
        int stored = 0;
        check = Inspect(version, createSql, stored, reason);
        if (check != Check::Unwritable) break;
    }
    readOnly_ = check == Check::Good;
    if (!readOnly_) Close();
    return check;
}

bool SqliteDatabase::MoveAside(const std::string& suffix, std::string& movedTo, std::string& reason)
{
    // Kept as it was, for whoever looks: closing must not fold the -wal into the main file.
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Close();
    std::error_code ec;
    static constexpr const char* kParts[] = {"", "-wal", "-shm"};
    auto exists = [](const std::string& file) {
        std::error_code ignored;
        return fs::symlink_status(file, ignored).type() != fs::file_type::not_found;
    };
    // Never over an earlier file moved aside in the same second, nor over one of its parts.
    auto taken = [&](const std::string& name) {
        for (const char* part : kParts)
            if (exists(name + part)) return true;
        return false;
    };
    movedTo = path_ + suffix;
    for (int n = 2; taken(movedTo); ++n) movedTo = path_ + suffix + "-" + std::to_string(n);

    // The -wal file holds the newest commits and must never be parted from its main file: a
    // main file renamed alone leaves the -wal beside the fresh database, which SQLite then
    // deletes. So the whole set first gets its new names as hard links, and only then loses
    // the old ones, the main file's first: a kill at any step leaves a whole set under one
    // name (a -wal left without its main file is dropped by SQLite, its data kept by the link).
    std::vector<std::string> linked;
    for (const char* part : kParts) {
        if (!exists(path_ + part)) continue;
        fs::create_hard_link(path_ + part, movedTo + part, ec);
        if (ec) break;
        linked.push_back(movedTo + part);
        AfterFileStep();
    }
    if (!ec) {
        for (const char* part : kParts) {
            if (!exists(path_ + part)) continue;
            fs::remove(path_ + part, ec);
            AfterFileStep();
            if (ec && *part == '\0') {
                reason = ec.message();
                return false;
            }
        }
        return true;
    }
    // No hard links here (some removable media, or a folder in place of a part): renames,
    // the log files before the main file, so a stop between them parts nothing from the main
    // file that the next run would delete.
    for (const std::string& link : linked) fs::remove(link, ec);
    for (const char* part : {"-wal", "-shm", ""}) {
        if (!exists(path_ + part)) continue;
        fs::rename(path_ + part, movedTo + part, ec);
        AfterFileStep();
        if (ec) {
            reason = ec.message();
            return false;
        }
    }
    return true;
}

bool SqliteDatabase::Open(const std::string& path, int version, const char* createSql, std::string_view what,
                          std::string_view fallback, std::string_view readOnlyNote)
{
    Close();
    path_ = path;
    version_ = version;
    createSql_ = createSql;
    readOnly_ = false;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::string movedTo, firstProblem;
    auto reportMoved = [&] {
        if (!firstProblem.empty())
            Log::Warning(what, " \"", path, "\" ", firstProblem, "; moved aside to \"", movedTo, "\", starting with defaults");
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(UriFor(path, {}).c_str(), &db_, flags, nullptr);
        std::string reason;
        Check check = Check::Unwritable;
        if (rc != SQLITE_OK) {
            reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            if (ec) reason += " (" + ec.message() + ")";
        } else {
            check = Prepare(version, createSql, reason);
        }
        std::error_code missing;
        if (check == Check::Unwritable && !readOnlyNote.empty() && fs::exists(path, missing)) {
            // Saved progress still shows when it cannot be added to.
            std::string whyNotWritable = reason;
            check = OpenReadOnly(version, createSql, reason);
            if (check == Check::Good) {
                reportMoved();
                Log::Warning(what, " \"", path, "\" cannot be written (", whyNotWritable, "); ", readOnlyNote);
                return true;
            }
            if (check == Check::Unwritable) reason = whyNotWritable;
        }
        if (check == Check::Good) {
            reportMoved();
            return true;
        }
        if (check == Check::Unwritable || attempt == 1) {
            Close();
            Log::Error(what, " \"", path, "\" cannot be used (", firstProblem.empty() ? reason : firstProblem + ", then " + reason,
                       "); ", fallback);
            return false;
        }
        firstProblem = check == Check::Newer     ? "is from a newer build (" + reason + ")"
                       : check == Check::Foreign ? reason
                                                 : "is corrupt (" + reason + ")";
        std::string renameError;
        if (!MoveAside((check == Check::Newer ? ".newer-" : ".corrupt-") + TimeSuffix(), movedTo, renameError)) {
            Log::Error(what, " \"", path, "\" ", firstProblem, " and cannot be moved aside (", renameError, "); ", fallback);
            return false;
        }
    }
    return false;
}

bool SqliteDatabase::ReopenWritable()
{
    Close();
    readOnly_ = false;
    if (path_.empty()) return false;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    std::string reason;
    if (sqlite3_open_v2(UriFor(path_, {}).c_str(), &db_, flags, nullptr) == SQLITE_OK &&
        Prepare(version_, createSql_.c_str(), reason) == Check::Good)
        return true;
    Close();
    return false;
}

SqliteDatabase::Statement::Statement(const SqliteDatabase& db, const char* sql) : Statement(db.db_, sql) {}

SqliteDatabase::Statement::Statement(sqlite3* db, const char* sql) : prepareError_(SQLITE_MISUSE)
{
    if (!db) return;
    prepareError_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (prepareError_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteDatabase::Statement::~Statement() { sqlite3_finalize(stmt_); }

SqliteDatabase::Statement& SqliteDatabase::Statement::Bind(int index, int64_t value)
{
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::Bind(int index, double value)
{
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::Bind(int index, std::string_view value)
{
    if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqliteDatabase::Statement::Next() { return Step() == SQLITE_ROW; }

int SqliteDatabase::Statement::Step() { return stmt_ ? sqlite3_step(stmt_) : prepareError_; }

bool SqliteDatabase::Statement::Run()
{
    int rc;
    while ((rc = Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

void SqliteDatabase::Statement::Reset()
{
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteDatabase::Statement::Type(int column) const { return stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL; }
int64_t SqliteDatabase::Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }
double SqliteDatabase::Statement::Real(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0; }

std::string SqliteDatabase::Statement::Text(int column) const
{
    if (!stmt_) return {};
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

} // namespace engine
