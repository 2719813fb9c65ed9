#include "engine/storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {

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

bool IsUnwritable(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_AUTH;
}

} // namespace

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

SqliteDatabase::Check SqliteDatabase::Prepare(int version, const char* createSql, std::string& reason)
{
    // A file SQLite cannot read as a database (or any error not about the disk) is corrupt.
    auto classify = [&](int rc) {
        reason = sqlite3_errmsg(db_);
        return IsUnwritable(rc) ? Check::Unwritable : Check::Corrupt;
    };
    // Another copy of the game holding the file makes a save fail (and retry later) rather
    // than stall the frame.
    sqlite3_busy_timeout(db_, 250);

    int stored = 0;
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
            reason = "it holds tables of an unknown layout";
            return Check::Corrupt;
        }
    }
    {
        Statement wal(*this, "PRAGMA journal_mode=WAL");
        const int rc = wal.Step();
        if (rc != SQLITE_ROW) return classify(rc);
        if (wal.Text(0) != "wal") {
            reason = "the folder does not allow a write-ahead log";
            return Check::Unwritable;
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
    // A flushed write must survive the process dying right after the commit.
    Exec("PRAGMA synchronous=FULL");
    if (stored == 0) {
        std::string error;
        const std::string setVersion = "PRAGMA user_version=" + std::to_string(version);
        if (!Exec("BEGIN IMMEDIATE", &error) || !Exec(createSql, &error) || !Exec(setVersion.c_str(), &error) ||
            !Exec("COMMIT", &error)) {
            const int rc = sqlite3_extended_errcode(db_);
            Exec("ROLLBACK");
            reason = error;
            return IsCorruption(rc) ? Check::Corrupt : Check::Unwritable;
        }
    }
    return Check::Good;
}

bool SqliteDatabase::MoveAside(const std::string& suffix, std::string& movedTo, std::string& reason)
{
    Close();
    namespace fs = std::filesystem;
    std::error_code ec;
    movedTo = path_ + suffix;
    // Never over an earlier file moved aside in the same second.
    for (int n = 2; fs::exists(movedTo, ec); ++n) movedTo = path_ + suffix + "-" + std::to_string(n);
    fs::rename(path_, movedTo, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // The log files belong to the old database; keep them beside it, not with the new one.
    for (const char* extra : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path_ + extra, ignored)) fs::rename(path_ + extra, movedTo + extra, ignored);
    }
    return true;
}

bool SqliteDatabase::Open(const std::string& path, int version, const char* createSql, std::string_view what,
                          std::string_view fallback)
{
    Close();
    path_ = path;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::string movedTo, firstProblem;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        std::string reason;
        Check check = Check::Unwritable;
        if (rc != SQLITE_OK) {
            reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            if (ec) reason += " (" + ec.message() + ")";
        } else {
            check = Prepare(version, createSql, reason);
        }
        if (check == Check::Good) {
            if (!firstProblem.empty())
                Log::Warning(what, " \"", path, "\" ", firstProblem, "; moved aside to \"", movedTo,
                             "\", starting with defaults");
            return true;
        }
        if (check == Check::Unwritable || attempt == 1) {
            Close();
            Log::Error(what, " \"", path, "\" cannot be used (", firstProblem.empty() ? reason : firstProblem + ", then " + reason,
                       "); ", fallback);
            return false;
        }
        firstProblem = check == Check::Newer ? "is from a newer build (" + reason + ")" : "is corrupt (" + reason + ")";
        std::string renameError;
        if (!MoveAside((check == Check::Newer ? ".newer-" : ".corrupt-") + TimeSuffix(), movedTo, renameError)) {
            Log::Error(what, " \"", path, "\" ", firstProblem, " and cannot be moved aside (", renameError, "); ", fallback);
            return false;
        }
    }
    return false;
}

SqliteDatabase::Statement::Statement(const SqliteDatabase& db, const char* sql) : prepareError_(SQLITE_MISUSE)
{
    if (!db.db_) return;
    prepareError_ = sqlite3_prepare_v2(db.db_, sql, -1, &stmt_, nullptr);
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

int64_t SqliteDatabase::Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }
double SqliteDatabase::Statement::Real(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0; }

std::string SqliteDatabase::Statement::Text(int column) const
{
    if (!stmt_) return {};
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

} // namespace engine
