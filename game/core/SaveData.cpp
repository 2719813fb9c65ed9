#include "game/core/SaveData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/storage/AtomicWrite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"

using namespace engine;

namespace {

// A key becomes a file name in LocalStorage: nothing in it may climb or leave the data folder.
bool SafeFileKey(std::string_view key)
{
    if (key.empty() || key == "." || key.find("..") != std::string_view::npos) return false;
    for (char c : key)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Settings the game applies as they are read: a value out of range would be applied out of
// range (a master volume of -4 is squared into 16).
struct Range {
    std::string_view key;
    float min, max, defaultValue;
};
constexpr Range kRanges[] = {{"MASTER_VOLUME_LINEAR", 0.0f, 1.0f, 1.0f}};

const Range* RangeOf(std::string_view key)
{
    for (const Range& r : kRanges)
        if (r.key == key) return &r;
    return nullptr;
}

bool ParseFloat(std::string_view text, float& out)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1); // from_chars refuses a leading plus
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

} // namespace

std::string SaveData::getLocalFileName(std::string_view key)
{
    if (!SafeFileKey(key)) {
        Log::Error("save data: key \"", Log::Printable(key), "\" refused for local storage: it would name a file outside the data folder");
        return {};
    }
    return Paths::userDataFolder() + "/" + std::string(key) + ".txt";
}

float SaveData::InRange(std::string_view key, float value)
{
    const Range* range = RangeOf(key);
    if (!range) return value;
    return std::isnan(value) ? range->defaultValue : std::clamp(value, range->min, range->max);
}

void SaveData::SetFloatValue(std::string_view key, float value)
{
    value = InRange(key, value);
    auto it = FloatValues.find(key);
    if (it != FloatValues.end() && it->second == value) return;
    if (it == FloatValues.end()) FloatValues.emplace(std::string(key), value);
    else it->second = value;

    switch (storageMode) {
    case STORAGE_MODE::KeyValueStore:
        KeyValueStore::SetFloat(key, value);
        KeyValueStore::Save();
        break;
    case STORAGE_MODE::LocalStorage: {
        const std::string file = getLocalFileName(key);
        if (file.empty()) break;
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, value); // shortest exact form
        std::string line(text, ec == std::errc() ? end : text);
        line += '\n';
        std::string reason;
        if (!WriteFileAtomically(file, line, &reason)) Log::Error("save data: ", file, ": ", reason);
        break;
    }
    case STORAGE_MODE::Memory: break;
    }
}

float SaveData::GetFloatValue(std::string_view key, float defaultValue)
{
    if (auto it = FloatValues.find(key); it != FloatValues.end()) return it->second;

    float value = defaultValue;
    switch (storageMode) {
    case STORAGE_MODE::KeyValueStore: KeyValueStore::TryGetFloat(key, value); break;
    case STORAGE_MODE::LocalStorage: {
        const std::string file = getLocalFileName(key);
        if (file.empty()) break;
        std::ifstream in(file, std::ios::binary);
        std::string line;
        if (in && std::getline(in, line) && !ParseFloat(line, value)) value = defaultValue;
        break;
    }
    case STORAGE_MODE::Memory: break;
    }
    if (std::isnan(value)) value = defaultValue; // as unreadable as "loud"
    if (const float held = InRange(key, value); held != value) {
        Log::Warning("save data: stored ", key, " ", value, " is outside its range; read as ", held);
        value = held;
    }
    FloatValues.emplace(std::string(key), value);
    return value;
}

void SaveData::Reset()
{
    FloatValues.clear();
    storageMode = STORAGE_MODE::KeyValueStore;
}
ENGINE_PROCESS_STATE("SaveData", Settings, &SaveData::Reset)
