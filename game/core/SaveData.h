#pragma once
// Named floating-point settings (master volume, scroll-wheel sensitivity) with a write-through
// cache in front of the chosen backing store.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Hash.h"

class SaveData {
public:
    enum class STORAGE_MODE : int32_t {
        KeyValueStore = 0,
        LocalStorage = 1,
        Memory = 2,
    };

    // The game always uses the key-value store; tests switch modes to exercise the others.
    static inline STORAGE_MODE storageMode = STORAGE_MODE::KeyValueStore;
    static inline std::unordered_map<std::string, float, engine::StringViewHash, std::equal_to<>> FloatValues;

    // A value equal to the cached one writes nothing; otherwise cached, then written through.
    // A setting with a range is held to it (InRange).
    static void SetFloatValue(std::string_view key, float value);
    // The cached value, else the backing store's, else defaultValue; the answer is cached. A
    // stored NaN reads as defaultValue; a stored value outside its setting's range as the
    // nearest end, with one log line.
    static float GetFloatValue(std::string_view key, float defaultValue);
    // `value` held to the range of the setting `key` (the master volume's is 0..1), a NaN as
    // the setting's default; a key without a range gives `value` back.
    static float InRange(std::string_view key, float value);
    // The LocalStorage file of a key; empty (and one log line) for a key that would leave the
    // data folder.
    static std::string getLocalFileName(std::string_view key);

    // Back to a fresh process: no cached values, the game's mode (each run, and tests).
    static void Reset();
};
