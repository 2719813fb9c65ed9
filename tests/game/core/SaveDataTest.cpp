#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "game/core/SaveData.h"
#include "tests/engine/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Mode = SaveData::STORAGE_MODE;

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder_ = engine::Paths::userDataFolder();
        engine::Paths::SetUserDataFolder(dir_.path().string());
        engine::KeyValueStore::Open(dir_.path().string());
        SaveData::Reset();
    }
    void TearDown() override
    {
        SaveData::Reset();
        engine::KeyValueStore::Close();
        engine::KeyValueStore::DeleteAll();
        engine::Paths::SetUserDataFolder(previousFolder_);
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    enginetest::TempDir dir_;
    std::string previousFolder_;
};

TEST_F(SaveDataTest, TheKeyValueModeWritesThroughAndSavesAtOnce)
{
    SaveData::SetFloatValue("MASTER_VOLUME_LINEAR", 0.5f);
    // Reopening reads the file, so only what was saved is seen.
    engine::KeyValueStore::Open(dir_.path().string());
    float stored = 0.0f;
    ASSERT_TRUE(engine::KeyValueStore::TryGetFloat("MASTER_VOLUME_LINEAR", stored));
    EXPECT_FLOAT_EQ(stored, 0.5f);
}

TEST_F(SaveDataTest, AValueEqualToTheCachedOneWritesNothing)
{
    for (const Mode mode : {Mode::KeyValueStore, Mode::LocalStorage}) {
        SaveData::Reset();
        SaveData::storageMode = mode;
        SaveData::SetFloatValue("SCROLL_WHEEL_SENSITIVITY", 0.75f);
        // Take the written value away behind the cache's back: an equal write must not restore it.
        engine::KeyValueStore::DeleteKey("SCROLL_WHEEL_SENSITIVITY");
        fs::remove(SaveData::getLocalFileName("SCROLL_WHEEL_SENSITIVITY"));
        SaveData::SetFloatValue("SCROLL_WHEEL_SENSITIVITY", 0.75f);
        EXPECT_FALSE(engine::KeyValueStore::HasKey("SCROLL_WHEEL_SENSITIVITY")) << static_cast<int>(mode);
        EXPECT_FALSE(fs::exists(SaveData::getLocalFileName("SCROLL_WHEEL_SENSITIVITY"))) << static_cast<int>(mode);
        // A different value is written again.
        SaveData::SetFloatValue("SCROLL_WHEEL_SENSITIVITY", 0.5f);
        EXPECT_EQ(engine::KeyValueStore::HasKey("SCROLL_WHEEL_SENSITIVITY"), mode == Mode::KeyValueStore);
        EXPECT_EQ(fs::exists(SaveData::getLocalFileName("SCROLL_WHEEL_SENSITIVITY")), mode == Mode::LocalStorage);
    }
}

TEST_F(SaveDataTest, AnAbsentKeyReadsAsTheDefaultAndKeepsIt)
{
    for (const Mode mode : {Mode::KeyValueStore, Mode::LocalStorage, Mode::Memory}) {
        SaveData::Reset();
        SaveData::storageMode = mode;
        EXPECT_FLOAT_EQ(SaveData::GetFloatValue("ABSENT", 0.3f), 0.3f);
        EXPECT_FLOAT_EQ(SaveData::GetFloatValue("ABSENT", 0.9f), 0.3f) << static_cast<int>(mode);
    }
}

TEST_F(SaveDataTest, LocalStorageKeepsOneExactLinePerKeyAndReadsBadFilesAsTheDefault)
{
    SaveData::storageMode = Mode::LocalStorage;
    const std::string file = SaveData::getLocalFileName("SCROLL_WHEEL_SENSITIVITY");
    EXPECT_EQ(file, dir_.path().string() + "/SCROLL_WHEEL_SENSITIVITY.txt");

    // Values that a short decimal form would round come back bit for bit.
    for (const float v : {0.1f, 1.0f / 3.0f, 1e-7f, 123456.789f, -2.5f}) {
        SaveData::SetFloatValue("SCROLL_WHEEL_SENSITIVITY", v);
        const std::string text = ReadFile(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        SaveData::FloatValues.clear(); // read from the file, not the cache
        EXPECT_EQ(SaveData::GetFloatValue("SCROLL_WHEEL_SENSITIVITY", 9.0f), v) << text;
    }

    for (const char* bad : {"", "\n", "loud\n", "0.5 dB\n", "--1\n"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        SaveData::FloatValues.clear();
        EXPECT_FLOAT_EQ(SaveData::GetFloatValue("SCROLL_WHEEL_SENSITIVITY", 0.25f), 0.25f) << '"' << bad << '"';
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "0.75\r\nsecond line ignored\n";
    SaveData::FloatValues.clear();
    EXPECT_FLOAT_EQ(SaveData::GetFloatValue("SCROLL_WHEEL_SENSITIVITY", 0.25f), 0.75f);
}

TEST_F(SaveDataTest, AStoredMasterVolumeOutsideZeroToOneReadsAsTheNearestEnd)
{
    struct Case {
        float stored;
        float read; // by GetFloatValue with a default of 0.75
        float set;  // after SetFloatValue(stored)
        bool logged;
    };
    const Case cases[] = {{-4.0f, 0.0f, 0.0f, true},    {100.0f, 1.0f, 1.0f, true}, {0.5f, 0.5f, 0.5f, false},
                          {-INFINITY, 0.0f, 0.0f, true}, {INFINITY, 1.0f, 1.0f, true},
                          {NAN, 0.75f, 1.0f, false}}; // a NaN is the reader's default, and the setting's
    for (const Mode mode : {Mode::KeyValueStore, Mode::LocalStorage}) {
        for (const Case& c : cases) {
            // The key-value store refuses a NaN outright; a text file can hold one.
            if (std::isnan(c.stored) && mode == Mode::KeyValueStore) continue;
            SCOPED_TRACE(std::to_string(c.stored) + " in mode " + std::to_string(static_cast<int>(mode)));
            SaveData::Reset();
            SaveData::storageMode = mode;
            // Written behind SaveData's back, as a hand-edited or damaged store would hold it.
            if (mode == Mode::KeyValueStore) engine::KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", c.stored);
            else std::ofstream(SaveData::getLocalFileName("MASTER_VOLUME_LINEAR"), std::ios::trunc) << c.stored << "\n";
            engine::Log::ClearRecord();
            EXPECT_FLOAT_EQ(SaveData::GetFloatValue("MASTER_VOLUME_LINEAR", 0.75f), c.read);
            EXPECT_EQ(engine::Log::CountContaining("is outside its range"), c.logged ? 1 : 0);
            // A set is held to the range too, whatever calls it.
            SaveData::SetFloatValue("MASTER_VOLUME_LINEAR", c.stored);
            EXPECT_FLOAT_EQ(SaveData::GetFloatValue("MASTER_VOLUME_LINEAR", 0.75f), c.set);
        }
    }
}

TEST_F(SaveDataTest, ALocalStorageKeyCannotNameAFileOutsideTheDataFolder)
{
    SaveData::storageMode = Mode::LocalStorage;
    const fs::path outside = dir_.path() / "outside";
    fs::create_directories(fs::path(dir_.path()) / "data");
    engine::Paths::SetUserDataFolder((fs::path(dir_.path()) / "data").string());
    for (const char* key : {"../outside", "a/b", "..", "a\\b", "/etc/passwd", ""}) {
        engine::Log::ClearRecord();
        SaveData::SetFloatValue(key, 0.5f);
        EXPECT_TRUE(engine::Log::Contains("refused for local storage")) << key;
        SaveData::FloatValues.clear();
        EXPECT_FLOAT_EQ(SaveData::GetFloatValue(key, 0.1f), 0.1f) << key;
        EXPECT_EQ(SaveData::getLocalFileName(key), "") << key;
    }
    EXPECT_FALSE(fs::exists(outside.string() + ".txt"));
    EXPECT_TRUE(fs::is_empty(fs::path(dir_.path()) / "data"));
}

TEST_F(SaveDataTest, MemoryModeKeepsValuesForTheRunOnly)
{
    SaveData::storageMode = Mode::Memory;
    SaveData::SetFloatValue("MASTER_VOLUME_LINEAR", 0.4f);
    EXPECT_FLOAT_EQ(SaveData::GetFloatValue("MASTER_VOLUME_LINEAR", 1.0f), 0.4f);
    EXPECT_FALSE(engine::KeyValueStore::HasKey("MASTER_VOLUME_LINEAR"));
    EXPECT_FALSE(fs::exists(SaveData::getLocalFileName("MASTER_VOLUME_LINEAR")));
}

} // namespace
