#include <gtest/gtest.h>

#include "tests/engine/audio/AudioFixture.h"

namespace enginetest {
namespace {

using namespace engine;

class AudioDataTest : public AudioTest {};

// Each bad file gives one error naming the file, the entry and the field; the good entries
// beside it still load.
TEST_F(AudioDataTest, BadEntriesAreNamedAndSkippedOrDefaulted)
{
    const struct {
        const char* text;
        const char* error;
        bool goodGroupLoads;
    } cases[] = {
        {R"({"soundGroups": [ {"name": )", "audio/bad.json: not valid JSON", false},
        {R"([1, 2])", "audio/bad.json: audio data: expected an object with buses, soundGroups, playlists, got a list", false},
        {R"({"soundGroups": {"name": "x"}})", "audio/bad.json: audio data field \"soundGroups\": expected a list, got an object", false},
        {R"({"sounds": []})", "audio/bad.json: audio data field \"sounds\": unknown field (audio data has buses, soundGroups, playlists)", false},
        {R"({"soundGroups": [{"name": "good", "clips": ["sounds/a.wav"], "volume": "loud"}]})",
         "audio/bad.json: soundGroups[0] (\"good\") field \"volume\": expected a number, got the string \"loud\"", true},
        {R"({"soundGroups": [{"name": "good", "clips": ["sounds/a.wav"], "volume": 3}]})",
         "soundGroups[0] (\"good\") field \"volume\": expected a number from 0 to 1, got 3", true},
        {R"({"soundGroups": [{"clips": ["sounds/a.wav"]}, {"name": "good", "clips": ["sounds/a.wav"]}]})",
         "audio/bad.json: soundGroups[0] field \"name\": missing; the entry is skipped", true},
        {R"({"soundGroups": [{"name": "good", "clips": ["sounds/a.wav"], "volumme": 1}]})",
         "soundGroups[0] (\"good\") field \"volumme\": unknown field", true},
        {R"({"soundGroups": [{"name": "good", "clips": ["../../etc/passwd", "sounds/a.wav"]}]})",
         "soundGroups[0] (\"good\") field \"clips[0]\": path must not leave the content folder", true},
        {R"({"soundGroups": [{"name": "good", "clips": ["sounds/a.wav"], "spatial": "4D"}]})",
         "field \"spatial\": expected \"2D\" or \"3D\", got \"4D\"", true},
        {R"({"soundGroups": [{"name": "good", "clips": ["sounds/a.wav"], "bus": "Nope"}]})",
         "soundGroups[0] (\"good\") field \"bus\": no bus \"Nope\"; routed to Master", true},
        {R"({"soundGroups": [{"name": "good", "clips": ["sounds/a.wav"]}, {"name": "good", "clips": []}]})",
         "soundGroups[1] (\"good\") field \"name\": a sound group \"good\" already exists", true},
        {R"({"buses": [{"name": "Music", "parent": "Radio"}]})",
         "buses[0] (\"Music\") field \"parent\": no bus \"Radio\" listed before it", false},
        {R"({"playlists": [{"name": "P", "clips": [{"id": "x"}]}]})",
         "playlists[0] (\"P\") field \"clips[0].clip\": missing; the clip is skipped", false},
    };
    WriteTone("sounds/a.wav", 0.1f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AudioService::Shutdown();
        Log::ClearRecord();
        WriteText("audio/bad.json", c.text);
        EXPECT_EQ(AudioService::SoundGroupExists("good"), c.goodGroupLoads);
        EXPECT_EQ(Log::CountContaining(c.error), 1) << "wanted: " << c.error;
        EXPECT_GE(Log::ErrorCount(), 1);
        if (c.goodGroupLoads) EXPECT_TRUE(AudioService::PlaySound("good"));
    }
}

} // namespace
} // namespace enginetest
