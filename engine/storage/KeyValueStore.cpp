#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <variant>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/SqliteDatabase.h"

namespace engine {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

using Value = std::variant<int, float>;

struct Store {
    SqliteDatabase db;
    std::map<std::string, Value, std::less<>> values;
    // Changes since the last Save: a value to write, or nullopt for a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;
    bool failing = false;

    ~Store()
    {
        // A process that ends without Close still keeps what it set.
        // No logging here: the log may already be gone at static destruction.
        if (db.isOpen()) Flush(true);
    }

    bool Flush(bool quiet = false)
    {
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
        while (all.Step() == SQLITE_ROW) {
            const std::string key = all.Text(0);
            if (all.Int(1) == kKindInt) values[key] = static_cast<int>(all.Int(2));
            else values[key] = static_cast<float>(all.Real(2));
        }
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
    const std::string path = Paths::Join(folder.empty() ? Paths::userDataFolder() : folder, kFileName);
    if (!s.db.Open(path, kSchemaVersion, kCreate, "key-value store", "values are kept in memory for this run"))
        return false;
    s.Load();
    return true;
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
}

bool KeyValueStore::isPersistent() { return S().db.isOpen(); }
std::string KeyValueStore::filePath() { return S().db.isOpen() ? S().db.path() : std::string(); }

void KeyValueStore::SetInt(std::string_view key, int value) { S().Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { S().Set(key, value); }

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
