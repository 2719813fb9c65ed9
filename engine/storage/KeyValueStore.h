#pragma once
// The persistent key-value store of integers and floats that progress and settings live in.
// Values are held in memory and written to SQLite in the user data folder as one commit per
// Save, so a value that was saved survives the process being killed right after.

#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "store.sqlite";
    static constexpr int kSchemaVersion = 1;

    // Persistent: saves reach the file. ReadOnly: the file's values were read, but it takes no
    // writes; changes wait in memory and each Save tries the file again. Memory: no file.
    enum class Mode { Persistent, ReadOnly, Memory };

    // Opens "store.sqlite" in `folder` (the user data folder when empty), saving and closing
    // any store open before. A corrupt, foreign or newer file is moved aside and the store
    // starts empty; a file that cannot be written is read read-only; an unwritable folder
    // keeps values in memory for the run. Each problem is one log line, and one line names the
    // file and the mode. True when values will reach the disk.
    static bool Open(const std::string& folder = {});
    // Saves and closes; the store keeps working in memory (empty) afterwards.
    static void Close();
    static Mode mode();
    static const char* ModeName(Mode mode);
    static bool isPersistent();
    // The store's file; empty when the store is in memory only.
    static std::string filePath();

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static bool HasKey(std::string_view key);
    // True when the key holds an integer (false, with `out` untouched, otherwise).
    static bool TryGetInt(std::string_view key, int& out);
    static bool TryGetFloat(std::string_view key, float& out);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every change since the last save in one commit. False when the store is in
    // memory only, read-only (unless the file now takes writes: then it is persistent again),
    // or (logged once per failure streak) when the disk refuses; refused changes stay pending
    // for the next Save.
    static bool Save();
};

} // namespace engine
