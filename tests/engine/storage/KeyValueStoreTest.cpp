#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using engine::KeyValueStore;
using engine::Log;
using Mode = KeyValueStore::Mode;
using storagetest::TempDir;
namespace fs = std::filesystem;

// Runs SQL on a file with a connection of its own, as another program would.
void Sql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The exit status of a child, or -1 when it did not exit by itself.
int ExitCode(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        Log::ClearRecord();
    }
    void TearDown() override { KeyValueStore::Close(); }

    std::string StoreFile() const { return dir / KeyValueStore::kFileName; }

    // Reads a key straight from the file with a connection of its own: what a new process sees.
    bool OnDisk(const std::string& key)
    {
        sqlite3* db = nullptr;
        bool found = false;
        if (sqlite3_open_v2(StoreFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT 1 FROM entries WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                found = sqlite3_step(q) == SQLITE_ROW;
            }
            sqlite3_finalize(q);
        }
        sqlite3_close(db);
        return found;
    }

    TempDir dir;
};

TEST_F(KeyValueStoreTest, ValuesRoundTripThroughTheFileAndAbsentKeysGiveDefaults)
{
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_TRUE(KeyValueStore::isPersistent());
    EXPECT_EQ(Log::CountContaining("\"" + StoreFile() + "\": persistent"), 1); // the file and its mode
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex", 7), 7);
    EXPECT_FALSE(KeyValueStore::HasKey("activeWorldIndex"));

    KeyValueStore::SetInt("activeWorldIndex", 3);
    KeyValueStore::SetInt("gameCompletions", -2147483647 - 1);
    KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", 0.25f);
    KeyValueStore::SetFloat("SCROLL_WHEEL_SENSITIVITY", 1e-7f);
    KeyValueStore::SetInt("doomed", 1);
    KeyValueStore::SetInt("retyped", 5);
    KeyValueStore::SetFloat("retyped", 5.5f); // the last write decides the type
    KeyValueStore::DeleteKey("doomed");
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Close();
    EXPECT_FALSE(KeyValueStore::HasKey("activeWorldIndex")); // closed: nothing left in memory

    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 3);
    EXPECT_EQ(KeyValueStore::GetInt("gameCompletions"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("MASTER_VOLUME_LINEAR", 1.0f), 0.25f);
    EXPECT_EQ(KeyValueStore::GetFloat("SCROLL_WHEEL_SENSITIVITY"), 1e-7f); // floats come back exactly
    EXPECT_FALSE(KeyValueStore::HasKey("doomed"));
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("retyped"), 5.5f);
    // A key of the other type reads as absent, as the default.
    EXPECT_EQ(KeyValueStore::GetInt("retyped", 9), 9);
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("activeWorldIndex", 0.5f), 0.5f);

    KeyValueStore::DeleteAll();
    KeyValueStore::SetInt("afterClear", 1);
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Close();
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_FALSE(KeyValueStore::HasKey("activeWorldIndex"));
    EXPECT_EQ(KeyValueStore::GetInt("afterClear"), 1);
}

TEST_F(KeyValueStoreTest, ChangesReachTheFileOnlyWhenSaved)
{
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    KeyValueStore::SetInt("activePuzzleIndex", 4);
    EXPECT_EQ(KeyValueStore::GetInt("activePuzzleIndex"), 4); // readable at once from memory
    EXPECT_FALSE(OnDisk("activePuzzleIndex"));
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_TRUE(OnDisk("activePuzzleIndex"));

    KeyValueStore::DeleteKey("activePuzzleIndex");
    EXPECT_TRUE(OnDisk("activePuzzleIndex"));
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_FALSE(OnDisk("activePuzzleIndex"));

    // Closing saves what is pending.
    KeyValueStore::SetInt("gameInProgress", 1);
    KeyValueStore::Close();
    EXPECT_TRUE(OnDisk("gameInProgress"));
}

TEST_F(KeyValueStoreTest, ANaNIsRefusedAndCannotStopLaterSaves)
{
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", 0.5f);
    KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", std::nanf(""));
    KeyValueStore::SetInt("activeWorldIndex", 1);
    EXPECT_EQ(Log::CountContaining("\"MASTER_VOLUME_LINEAR\" not set"), 1);
    EXPECT_TRUE(KeyValueStore::Save());
    EXPECT_TRUE(OnDisk("activeWorldIndex"));
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("MASTER_VOLUME_LINEAR"), 0.5f);
}

TEST_F(KeyValueStoreTest, ARefusedSaveKeepsItsChangesForTheNextOne)
{
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    KeyValueStore::SetInt("activeWorldIndex", 1);

    // Another copy of the game holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(KeyValueStore::Save());
    KeyValueStore::SetInt("activePuzzleIndex", 2);
    EXPECT_FALSE(KeyValueStore::Save());
    EXPECT_EQ(Log::CountContaining("could not be saved"), 1); // one line for the streak
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(KeyValueStore::Save());
    EXPECT_TRUE(OnDisk("activeWorldIndex"));
    EXPECT_TRUE(OnDisk("activePuzzleIndex"));
}

TEST_F(KeyValueStoreTest, ASavedValueSurvivesTheProcessBeingKilledRightAfter)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child never returns into the test runner: it dies the way kill -9 kills.
        if (!KeyValueStore::Open(dir.path())) _exit(3);
        KeyValueStore::SetInt("activeWorldIndex", 2);
        KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", 0.5f);
        if (!KeyValueStore::Save()) _exit(4);
        KeyValueStore::SetInt("notSaved", 1);
        raise(SIGKILL);
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 2);
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("MASTER_VOLUME_LINEAR"), 0.5f);
    EXPECT_FALSE(KeyValueStore::HasKey("notSaved"));
    EXPECT_EQ(Log::CountContaining("moved aside"), 0);
}

TEST_F(KeyValueStoreTest, ABadFileIsMovedAsideAndTheGameStartsWithDefaults)
{
    struct Case {
        const char* name;
        const char* suffix;
        std::function<void(const std::string&)> make;
    };
    auto sqlite = Sql;
    const Case cases[] = {
        {"not a database", ".corrupt-", [](const std::string& p) { storagetest::WriteFile(p, std::string(5000, 'z')); }},
        {"newer schema", ".newer-",
         [&](const std::string& p) { sqlite(p, "CREATE TABLE entries (key TEXT, kind INTEGER, value); PRAGMA user_version=7;"); }},
        {"unknown layout", ".corrupt-",
         [&](const std::string& p) { sqlite(p, "CREATE TABLE entries (name TEXT); INSERT INTO entries VALUES ('x');"); }},
        // This build's version, but not its tables: every save would fail.
        {"entries missing", ".corrupt-",
         [&](const std::string& p) { sqlite(p, "CREATE TABLE other (x); PRAGMA user_version=1;"); }},
        {"entries renamed", ".corrupt-",
         [&](const std::string& p) {
             sqlite(p, "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
                       "INSERT INTO entries VALUES ('activeWorldIndex', 0, 3); ALTER TABLE entries RENAME TO old_entries;"
                       "PRAGMA user_version=1;");
         }},
        {"a column missing", ".corrupt-",
         [&](const std::string& p) {
             sqlite(p, "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                       "INSERT INTO entries VALUES ('activeWorldIndex', 3); PRAGMA user_version=1;");
         }},
        {"damaged pages", ".corrupt-",
         [&](const std::string& p) {
             sqlite(p, "CREATE TABLE entries (key TEXT PRIMARY KEY, kind INTEGER, value); PRAGMA user_version=1;"
                       "INSERT INTO entries VALUES ('activeWorldIndex', 0, 3);");
             std::string bytes = storagetest::ReadFile(p);
             ASSERT_GT(bytes.size(), 4096u);
             std::fill(bytes.begin() + 100, bytes.begin() + 4096, '\x5a'); // the schema page
             storagetest::WriteFile(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string file = folder / KeyValueStore::kFileName;
        c.make(file);
        const std::string original = storagetest::ReadFile(file);
        Log::ClearRecord();

        EXPECT_TRUE(KeyValueStore::Open(folder.path()));
        EXPECT_EQ(Log::CountContaining("moved aside"), 1);
        EXPECT_TRUE(Log::Contains(file));
        EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex", 0), 0);

        std::string moved;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(std::string(KeyValueStore::kFileName) + c.suffix) && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                moved = entry.path().string();
        }
        ASSERT_FALSE(moved.empty()) << "no file moved aside with " << c.suffix;
        EXPECT_EQ(storagetest::ReadFile(moved), original); // kept as it was, for whoever looks

        // The fresh store works and keeps what is saved.
        KeyValueStore::SetInt("activeWorldIndex", 1);
        EXPECT_TRUE(KeyValueStore::Save());
        KeyValueStore::Close();
        EXPECT_TRUE(KeyValueStore::Open(folder.path()));
        EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 1);
        KeyValueStore::Close();
    }
}

TEST_F(KeyValueStoreTest, AnUnusableFolderKeepsValuesInMemoryWithOneLogLine)
{
    // A folder under a regular file cannot be made even by root, unlike a chmod'ed one.
    storagetest::WriteFile(dir / "plainfile", "x");
    const std::string folder = dir / "plainfile/threshold";

    EXPECT_FALSE(KeyValueStore::Open(folder));
    EXPECT_FALSE(KeyValueStore::isPersistent());
    EXPECT_EQ(KeyValueStore::mode(), Mode::Memory);
    EXPECT_EQ(Log::CountContaining("values are kept in memory for this run"), 1);
    EXPECT_EQ(Log::CountContaining(": memory"), 1);

    KeyValueStore::SetInt("activeWorldIndex", 2);
    KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", 0.75f);
    EXPECT_FALSE(KeyValueStore::Save()); // nothing reached a disk, and it says so
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 2);
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("MASTER_VOLUME_LINEAR"), 0.75f);
    EXPECT_EQ(Log::CountContaining("values are kept in memory for this run"), 1);
}

TEST_F(KeyValueStoreTest, SqlMetacharactersInKeysAreJustData)
{
    const std::string keys[] = {
        "'; DROP TABLE entries; --", "a\"b", "%", "_", "a%", "key with spaces", "ключ", "x' OR '1'='1", "",
        std::string("nul\0inside", 10),
    };
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    int n = 0;
    for (const std::string& key : keys) KeyValueStore::SetInt(key, ++n);
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Close();

    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    n = 0;
    for (const std::string& key : keys) EXPECT_EQ(KeyValueStore::GetInt(key, -1), ++n) << key;
    EXPECT_FALSE(KeyValueStore::HasKey("nul"));
    EXPECT_FALSE(KeyValueStore::HasKey("a"));
}

TEST_F(KeyValueStoreTest, ARowOfTheWrongTypeIsOneLineNamingItsKeyAndReadsAsTheDefault)
{
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    KeyValueStore::SetInt("activeWorldIndex", 2);
    KeyValueStore::Close();
    Sql(StoreFile(), "INSERT INTO entries VALUES ('textValue', 0, 'abc'), ('textKind', 'int', 3), ('unknownKind', 2, 5),"
                     "('tooBig', 0, 1099511627776), ('floatText', 1, 'half'), ('floatBlob', 1, x'00'),"
                     "('wholeFloat', 1, 3);");
    Log::ClearRecord();

    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    for (const char* key : {"textValue", "textKind", "unknownKind", "tooBig", "floatText", "floatBlob"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Log::CountContaining(std::string("\"") + key + "\""), 1);
        EXPECT_FALSE(KeyValueStore::HasKey(key));
        EXPECT_EQ(KeyValueStore::GetInt(key, 7), 7);
        EXPECT_FLOAT_EQ(KeyValueStore::GetFloat(key, 0.5f), 0.5f);
    }
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 2);
    EXPECT_FLOAT_EQ(KeyValueStore::GetFloat("wholeFloat"), 3.0f); // a whole number is still a number
    EXPECT_FALSE(Log::Contains("\"wholeFloat\""));

    // Setting a key mends its row.
    KeyValueStore::SetInt("textValue", 5);
    KeyValueStore::Close();
    Log::ClearRecord();
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_EQ(KeyValueStore::GetInt("textValue"), 5);
    EXPECT_FALSE(Log::Contains("\"textValue\""));
    KeyValueStore::Close();

    // A file full of bad rows lists a few, then counts the rest.
    Sql(StoreFile(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                     "INSERT INTO entries SELECT 'bad' || i, 0, 'x' FROM n;");
    Log::ClearRecord();
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_EQ(Log::CountContaining("reads as absent (the default)"), 8);
    EXPECT_EQ(Log::CountContaining("27 more entries of the wrong type"), 1);
}

TEST_F(KeyValueStoreTest, AStoreThatCannotBeWrittenIsReadAndItsChangesAreSavedOnceItCanBe)
{
    // A folder in place of the -shm file opens and reads, then refuses writes, as a read-only
    // file does (root ignores permission bits, so chmod cannot make one); one in place of the
    // -wal file makes write-ahead logging fail outright. The data folder's name needs escaping
    // wherever SQLite sees a URI.
    for (const char* blocker : {"-shm", "-wal"}) {
        SCOPED_TRACE(blocker);
        TempDir folder;
        const std::string data = folder / "saves #1 ?%20 ü";
        const std::string file = (fs::path(data) / KeyValueStore::kFileName).string();
        ASSERT_TRUE(KeyValueStore::Open(data));
        KeyValueStore::SetInt("gameInProgress", 1);
        KeyValueStore::SetInt("activeWorldIndex", 2);
        KeyValueStore::Close();
        ASSERT_TRUE(fs::exists(file));
        ASSERT_TRUE(fs::create_directory(file + blocker));
        Log::ClearRecord();

        EXPECT_FALSE(KeyValueStore::Open(data));
        EXPECT_EQ(KeyValueStore::mode(), Mode::ReadOnly);
        EXPECT_EQ(KeyValueStore::filePath(), file);
        EXPECT_EQ(Log::CountContaining("\"" + file + "\": read-only"), 1);
        EXPECT_EQ(KeyValueStore::GetInt("gameInProgress"), 1); // the menu offers to continue
        EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 2);

        KeyValueStore::SetInt("activeWorldIndex", 3);
        EXPECT_FALSE(KeyValueStore::Save());
        KeyValueStore::SetInt("activePuzzleIndex", 4);
        KeyValueStore::DeleteKey("gameInProgress");
        EXPECT_FALSE(KeyValueStore::Save());
        EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 3); // changes hold in memory
        EXPECT_EQ(Log::CountContaining("will not be kept"), 1);
        EXPECT_EQ(Log::CountContaining("could not be saved"), 0);

        // The blocker goes: the next save writes everything changed in this run.
        fs::remove(file + blocker);
        EXPECT_TRUE(KeyValueStore::Save());
        EXPECT_EQ(KeyValueStore::mode(), Mode::Persistent);
        EXPECT_TRUE(Log::Contains("can be written again"));
        KeyValueStore::SetInt("gameCompletions", 1);
        KeyValueStore::Close();

        ASSERT_TRUE(KeyValueStore::Open(data));
        EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 3);
        EXPECT_EQ(KeyValueStore::GetInt("activePuzzleIndex"), 4);
        EXPECT_EQ(KeyValueStore::GetInt("gameCompletions"), 1);
        EXPECT_FALSE(KeyValueStore::HasKey("gameInProgress"));
        KeyValueStore::Close();
        // Nothing strayed beside the folder: every open named the same file.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"saves #1 ?%20 ü"});
    }
}

TEST_F(KeyValueStoreTest, AFullDiskStillShowsSavedProgressAndSavesOnceSpaceComesBack)
{
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    KeyValueStore::SetInt("gameInProgress", 1);
    KeyValueStore::Close();

    // A child that may not grow any file is a process on a full disk: the store's log and
    // shared-memory files cannot be made. Giving the limit back is space coming back.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(9);
        KeyValueStore::Open(dir.path());
        if (KeyValueStore::mode() != Mode::ReadOnly) _exit(10);
        if (KeyValueStore::GetInt("gameInProgress") != 1) _exit(11);
        KeyValueStore::SetInt("activeWorldIndex", 2);
        if (KeyValueStore::Save()) _exit(12);
        if (Log::CountContaining("will not be kept") != 1) _exit(13);
        limit.rlim_cur = before;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!KeyValueStore::Save() || KeyValueStore::mode() != Mode::Persistent) _exit(14);
        KeyValueStore::Close();
        _exit(0);
    }
    EXPECT_EQ(ExitCode(child), 0);

    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    EXPECT_EQ(KeyValueStore::GetInt("gameInProgress"), 1);
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 2);
}

// Set in a forked child only: the move-aside step at which it dies.
int gKillAtStep = 0;
int gStepsDone = 0;
void KillAtStep()
{
    if (++gStepsDone == gKillAtStep) raise(SIGKILL);
}

TEST_F(KeyValueStoreTest, AKillWhileABadStoreIsMovedAsideNeverPartsItFromItsLog)
{
    // A store from a newer build whose newest commits are still in its -wal file, as a run
    // that died leaves it.
    TempDir source;
    const std::string made = source / KeyValueStore::kFileName;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
                         "INSERT INTO entries VALUES ('activeWorldIndex', 0, 3); PRAGMA user_version=7;",
                     nullptr, nullptr, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    const std::string mainBytes = storagetest::ReadFile(made), walBytes = storagetest::ReadFile(made + "-wal");
    ASSERT_FALSE(walBytes.empty());

    // Every step of the move, then one past the last (the move completes).
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        TempDir folder;
        const std::string file = folder / KeyValueStore::kFileName;
        storagetest::WriteFile(file, mainBytes);
        storagetest::WriteFile(file + "-wal", walBytes);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            gKillAtStep = step;
            engine::SqliteDatabase::SetMoveAsideHookForTesting(&KillAtStep);
            KeyValueStore::Open(folder.path());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        // The next run: a fresh store that keeps what it saves...
        ASSERT_TRUE(KeyValueStore::Open(folder.path()));
        EXPECT_FALSE(KeyValueStore::HasKey("activeWorldIndex"));
        KeyValueStore::SetInt("gameInProgress", 1);
        KeyValueStore::Close();
        ASSERT_TRUE(KeyValueStore::Open(folder.path()));
        EXPECT_EQ(KeyValueStore::GetInt("gameInProgress"), 1);
        KeyValueStore::Close();
        // ...and the old one kept whole under one name: its main file with its -wal.
        bool whole = false;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().string();
            if (name == file || name.ends_with("-wal") || name.ends_with("-shm")) continue;
            if (storagetest::ReadFile(name) == mainBytes && storagetest::ReadFile(name + "-wal") == walBytes) whole = true;
        }
        EXPECT_TRUE(whole);
    }
}

} // namespace
