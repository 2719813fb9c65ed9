#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/storage/Paths.h"
#include "engine/storage/SqliteDatabase.h"

namespace engine {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

using Value = std::variant<int, float>;

// A row as this build writes it, or why not.
std::optional<Value> ReadRow(const SqliteDatabase::Statement& row, std::string& why)
{
    if (row.Type(1) != SQLITE_INTEGER || (row.Int(1) != kKindInt && row.Int(1) != kKindFloat)) {
        why = "has a kind that is neither 0 (integer) nor 1 (float)";
        return std::nullopt;
    }
    const int type = row.Type(2);
    if (row.Int(1) == kKindInt) {
        const int64_t v = row.Int(2);
        if (type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            why = "is marked integer but does not hold a 32-bit integer";
            return std::nullopt;
        }
        return static_cast<int>(v);
    }
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
        why = "is marked float but does not hold a number";
        return std::nullopt;
    }
    return static_cast<float>(row.Real(2));
}

// Only the first few bad rows get a line each; a file full of them would flood the log.
constexpr int kBadRowsListed = 8;

struct Store {
    SqliteDatabase db;
    std::map<std::string, Value, std::less<>> values;
    // Changes since the last Save: a value to write, or nullopt for a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;
    bool failing = false;
    // The file was read but takes no writes; its connection is closed and each Save tries it
    // again, so changes reach it once it takes them (space came back).
    bool readOnly = false;
    std::string path; // the file, even while it is not open

    ~Store()
    {
        // A process that ends without Close still keeps what it set.
        // No logging here: the log may already be gone at static destruction.
        if (db.isOpen()) Flush(true);
    }

    bool Flush(bool quiet = false)
    {
        if (readOnly) {
            if (pending.empty() && !clearAll) return false;
            if (!db.ReopenWritable()) return false; // quiet: the open said changes are not kept
            readOnly = false;
            if (!quiet) Log::Info("key-value store \"", path, "\" can be written again; the changes of this run are saved");
        }
        if (!db.isOpen()) {
            // Memory only: nothing will reach the disk, and saying so is the caller's answer.
            pending.clear();
            clearAll = false;
            return false;
        }
        if (pending.empty() && !clearAll) return true;
        std::string error;
        bool ok = db.Exec("BEGIN IMMEDIATE", &error);
        if (ok && clearAll) ok = db.Exec("DELETE FROM entries", &error);
        if (ok) {
            SqliteDatabase::Statement put(db, "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3) "
                                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
            SqliteDatabase::Statement erase(db, "DELETE FROM entries WHERE key = ?1");
            ok = put.ok() && erase.ok();
            for (auto it = pending.begin(); ok && it != pending.end(); ++it) {
                const auto& [key, change] = *it;
                if (!change) {
                    erase.Reset();
                    ok = erase.Bind(1, std::string_view(key)).Run();
                } else if (const int* i = std::get_if<int>(&*change)) {
                    put.Reset();
                    ok = put.Bind(1, std::string_view(key)).Bind(2, int64_t{kKindInt}).Bind(3, int64_t{*i}).Run();
                } else {
                    put.Reset();
                    ok = put.Bind(1, std::string_view(key)).Bind(2, int64_t{kKindFloat})
                             .Bind(3, static_cast<double>(std::get<float>(*change))).Run();
                }
            }
            if (!ok) error = db.LastError();
        }
        if (ok) ok = db.Exec("COMMIT", &error);
        if (!ok) {
            db.Exec("ROLLBACK");
            if (!failing && !quiet) Log::Error("key-value store \"", db.path(), "\" could not be saved (", error, "); changes are kept for the next save");
            failing = true;
            return false;
        }
        if (failing && !quiet) Log::Info("key-value store \"", db.path(), "\" saved again");
        failing = false;
        pending.clear();
        clearAll = false;
        return true;
    }

    void Load()
    {
        SqliteDatabase::Statement all(db, "SELECT key, kind, value FROM entries");
        int rc, bad = 0;
        while ((rc = all.Step()) == SQLITE_ROW) {
            const std::string key = all.Text(0);
            std::string why;
            if (const std::optional<Value> v = ReadRow(all, why)) {
                values[key] = *v;
            } else if (++bad <= kBadRowsListed) {
                Log::Warning("key-value store \"", path, "\": \"", Log::Printable(key), "\" ", why, "; it reads as absent (the default)");
            }
        }
        if (bad > kBadRowsListed)
            Log::Warning("key-value store \"", path, "\": ", bad - kBadRowsListed, " more entries of the wrong type read as absent");
        // The layout was checked when the file opened; a read that still fails is one line.
        if (rc != SQLITE_DONE)
            Log::Error("key-value store \"", path, "\" could not be read to the end (", db.LastError(), "); the rest reads as absent");
    }

    void Set(std::string_view key, Value v)
    {
        std::string k(key);
        values[k] = v;
        pending[std::move(k)] = v;
    }
};

Store& S()
{
    static Store store;
    return store;
}

const Value* Find(std::string_view key)
{
    auto& values = S().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

} // namespace

bool KeyValueStore::Open(const std::string& folder)
{
    Close();
    Store& s = S();
    s.path = Paths::Join(folder.empty() ? Paths::userDataFolder() : folder, kFileName);
    if (s.db.Open(s.path, kSchemaVersion, kCreate, "key-value store", "values are kept in memory for this run",
                  "saved values are read, but changes will not be kept unless a later save in this run can write them")) {
        s.Load();
        if (s.db.isReadOnly()) {
            // Everything is in memory now; the file is tried again, read-write, by each Save.
            s.db.Close();
            s.readOnly = true;
        }
    }
    Log::Info("key-value store \"", s.path, "\": ", ModeName(mode()));
    return isPersistent();
}

void KeyValueStore::Close()
{
    Store& s = S();
    s.Flush();
    s.db.Close();
    s.values.clear();
    s.pending.clear();
    s.clearAll = false;
    s.failing = false;
    s.readOnly = false;
}
// Closing saves what the game set since its last save.
ENGINE_PROCESS_STATE("KeyValueStore", Systems, &KeyValueStore::Close)

KeyValueStore::Mode KeyValueStore::mode()
{
    const Store& s = S();
    return s.readOnly ? Mode::ReadOnly : s.db.isOpen() ? Mode::Persistent : Mode::Memory;
}

const char* KeyValueStore::ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Persistent: return "persistent";
    case Mode::ReadOnly: return "read-only";
    case Mode::Memory: return "memory";
    }
    return "memory";
}

bool KeyValueStore::isPersistent() { return mode() == Mode::Persistent; }
std::string KeyValueStore::filePath() { return mode() == Mode::Memory ? std::string() : S().path; }

void KeyValueStore::SetInt(std::string_view key, int value) { S().Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value)
{
    // SQLite keeps a NaN as NULL, which the table refuses: one would fail every later save.
    if (std::isnan(value)) {
        Log::Warning("key-value store: \"", Log::Printable(key), "\" not set: NaN is not a value");
        return;
    }
    S().Set(key, value);
}

bool KeyValueStore::TryGetInt(std::string_view key, int& out)
{
    const Value* v = Find(key);
    if (!v || !std::holds_alternative<int>(*v)) return false;
    out = std::get<int>(*v);
    return true;
}

bool KeyValueStore::TryGetFloat(std::string_view key, float& out)
{
    const Value* v = Find(key);
    if (!v || !std::holds_alternative<float>(*v)) return false;
    out = std::get<float>(*v);
    return true;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue)
{
    TryGetInt(key, defaultValue);
    return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue)
{
    TryGetFloat(key, defaultValue);
    return defaultValue;
}

bool KeyValueStore::HasKey(std::string_view key) { return Find(key) != nullptr; }

void KeyValueStore::DeleteKey(std::string_view key)
{
    Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.pending[std::string(key)] = std::nullopt;
}

void KeyValueStore::DeleteAll()
{
    Store& s = S();
    s.values.clear();
    s.pending.clear();
    s.clearAll = true;
}

bool KeyValueStore::Save() { return S().Flush(); }

} // namespace engine
