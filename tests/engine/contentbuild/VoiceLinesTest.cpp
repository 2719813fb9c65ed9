// The clip name shared by the content build and the game, the voices file, and the clips the
// build made for the sample dialogue.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/DataFile.h"
#include "engine/data/VoiceLines.h"
#include "tests/engine/contentbuild/ContentBuildFixture.h"
#include "tools/content_build/BuildErrors.h"
#include "tools/content_build/DialogueScanner.h"

namespace {

using contentbuildtest::ScratchDir;
using contentbuildtest::WriteText;
using engine::VoiceLines;
using engine::VoiceSettings;

TEST(VoiceLinesHash, IsStableAndChangesWithTextAndEveryVoiceSetting)
{
    const VoiceSettings base{"en-us+m3", 160, 50};
    const std::string text = "Hello there.";
    // Pinned: a different value here renames every clip already built and shipped.
    EXPECT_EQ(VoiceLines::Hash(base, text), "1df5f01affc6a5fa");
    EXPECT_EQ(VoiceLines::ClipFileName(base, text), "voice/" + VoiceLines::Hash(base, text) + ".wav");

    struct Variant {
        const char* what;
        VoiceSettings voice;
        std::string text;
    };
    const Variant variants[] = {
        {"text", base, "Hello there!"},
        {"text case", base, "hello there."},
        {"trailing space", base, "Hello there. "},
        {"voice", {"en-us+m7", 160, 50}, text},
        {"speed", {"en-us+m3", 161, 50}, text},
        {"pitch", {"en-us+m3", 160, 51}, text},
        // Field boundaries are kept: moving characters between voice and text is another clip.
        {"voice/text boundary", {"en-us+m", 160, 50}, "3Hello there."},
    };
    std::set<std::string> seen = {VoiceLines::Hash(base, text)};
    for (const Variant& v : variants) {
        const std::string h = VoiceLines::Hash(v.voice, v.text);
        EXPECT_EQ(h.size(), 16u) << v.what;
        EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) << v.what;
        EXPECT_TRUE(seen.insert(h).second) << v.what << " did not change the hash";
    }
}

// The voices of `text`, read as the game and the build read the voices file.
bool ReadVoices(const char* text, std::map<std::string, VoiceSettings>& voices)
{
    engine::DataFile file{std::string(VoiceLines::kVoicesWhere)};
    return file.Parse("dialogue/voices.json", text) && VoiceLines::ReadVoices(file, voices);
}

TEST(VoiceLinesVoices, RejectsFaultyVoicesNamingVoiceAndField)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"speakers": {}})", "voice table field \"speakers\": unknown field"},
        {R"({"speakers": {}})", "voice table field \"voices\": missing"},
        {R"({"voices": {"cell-44": "en-us"}})", "voice \"cell-44\": expected an object"},
        {R"({"voices": {"cell-44": {"speed": 160}}})", "voice \"cell-44\" field \"voice\": missing"},
        // A voice name is handed to the synthesiser as an argument: it must not read as an option.
        {R"({"voices": {"cell-44": {"voice": "-w/etc/passwd"}}})", "voice \"cell-44\" field \"voice\": expected a synthesiser voice name"},
        {R"({"voices": {"cell-44": {"voice": "en us"}}})", "voice \"cell-44\" field \"voice\": expected a synthesiser voice name"},
        {R"({"voices": {"cell-44": {"voice": "en-us", "speed": 20}}})", "voice \"cell-44\" field \"speed\": expected a whole number from 80 to 450, got 20"},
        {R"({"voices": {"cell-44": {"voice": "en-us", "pitch": 1.5}}})", "voice \"cell-44\" field \"pitch\": expected a whole number"},
        {R"({"voices": {"cell-44": {"voice": "en-us", "pich": 40}}})", "voice \"cell-44\" field \"pich\": unknown field"},
    };
    for (const Case& c : cases) {
        engine::Log::ClearRecord();
        std::map<std::string, VoiceSettings> voices;
        EXPECT_FALSE(ReadVoices(c.json, voices)) << c.json;
        EXPECT_EQ(engine::Log::CountContaining(std::string("dialogue/voices.json: ") + c.expected), 1) << c.json << "\n  wanted: " << c.expected;
    }
    std::map<std::string, VoiceSettings> voices;
    engine::Log::ClearRecord();
    ASSERT_TRUE(ReadVoices(R"({"voices": {"a": {"voice": "en-gb+f3", "pitch": 70}}})", voices));
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(voices.at("a").voice, "en-gb+f3");
    EXPECT_EQ(voices.at("a").speed, 160);
    EXPECT_EQ(voices.at("a").pitch, 70);
}

// Restores the content folder and forgets the cached voices around a test.
class VoiceLinesContent : public ::testing::Test {
protected:
    void SetUp() override { VoiceLines::Reload(); }
    void TearDown() override
    {
        engine::Content::SetRoot(previous_);
        VoiceLines::Reload();
    }
    std::string previous_ = engine::Content::root();
};

TEST_F(VoiceLinesContent, ClipPathForUsesTheCharactersVoiceFromTheContentFolder)
{
    ScratchDir a, b;
    WriteText(a.path() / "dialogue/voices.json", R"({"voices": {"cell-44": {"voice": "en-us+m3", "speed": 170, "pitch": 60}}})");
    WriteText(b.path() / "dialogue/voices.json", R"({"voices": {"cell-44": {"voice": "en-gb+f3", "speed": 140, "pitch": 30}}})");

    engine::Content::SetRoot(a.str());
    const std::string text = "Keep going.";
    EXPECT_EQ(VoiceLines::ClipPathFor("cell-44", text), "generated/" + VoiceLines::ClipFileName({"en-us+m3", 170, 60}, text));
    EXPECT_EQ(VoiceLines::ClipPathFor("entity-1", text), "") << "a character without a voice has no clip";
    EXPECT_EQ(VoiceLines::ClipPathFor("cell-44", " \n "), "") << "blank text has no clip";

    // Another content folder brings its own voices without an explicit reload.
    engine::Content::SetRoot(b.str());
    EXPECT_EQ(VoiceLines::ClipPathFor("cell-44", text), "generated/" + VoiceLines::ClipFileName({"en-gb+f3", 140, 30}, text));

    // A broken voices file is one error line, and no voice rather than a crash.
    WriteText(b.path() / "dialogue/voices.json", R"({"voices": {"cell-44": {"voice": "en-gb", "speed": "fast"}}})");
    VoiceLines::Reload();
    engine::Log::ClearRecord();
    EXPECT_EQ(VoiceLines::ClipPathFor("cell-44", text), "");
    EXPECT_TRUE(engine::Log::Contains("dialogue/voices.json: voice \"cell-44\" field \"speed\": expected a whole number"));
}

// Reads a WAV's frame count and rate; false when libsndfile cannot decode it.
bool DecodeWav(const std::string& file, sf_count_t& frames, int& rate)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return false;
    std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_read_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    frames = info.frames;
    rate = info.samplerate;
    return read == static_cast<sf_count_t>(samples.size()) && std::any_of(samples.begin(), samples.end(), [](short s) { return s != 0; });
}

TEST_F(VoiceLinesContent, EverySampleLineHasADecodableClipFromTheBuildThatGrowsWithItsText)
{
    engine::Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    std::map<std::string, VoiceSettings> voices;
    engine::DataFile voicesFile{std::string(VoiceLines::kVoicesWhere)};
    ASSERT_TRUE(voicesFile.LoadContent(VoiceLines::kVoicesFile) && VoiceLines::ReadVoices(voicesFile, voices));
    contentbuild::BuildErrors errors;
    const std::vector<contentbuild::SpokenLine> lines = contentbuild::DialogueScanner::Scan(THRESHOLD_SOURCE_CONTENT_DIR, voices, errors);
    ASSERT_TRUE(errors.empty()) << errors.lines().front();

    std::set<std::string> characters;
    std::vector<std::pair<size_t, double>> lengthBySize; // text length -> seconds
    for (const contentbuild::SpokenLine& l : lines) {
        characters.insert(l.characterName);
        const std::string clip = VoiceLines::ClipPathFor(l.characterName, l.subtitle);
        ASSERT_FALSE(clip.empty()) << l.file << ": " << l.object;
        std::string file, reason;
        ASSERT_TRUE(engine::Content::Resolve(clip, file, &reason)) << reason;
        sf_count_t frames = 0;
        int rate = 0;
        ASSERT_TRUE(DecodeWav(file, frames, rate)) << l.file << ": " << l.object << ": no decodable clip at " << file;
        if (l.characterName == "cell-44") lengthBySize.emplace_back(l.subtitle.size(), static_cast<double>(frames) / rate);
    }
    EXPECT_EQ(characters, (std::set<std::string>{"cell-44", "cell-44-broken", "entity-1"})) << "the sample speaks with every character";

    // One voice: a text at least twice as long as another takes longer to say.
    ASSERT_GE(lengthBySize.size(), 6u);
    for (const auto& [charsA, secondsA] : lengthBySize)
        for (const auto& [charsB, secondsB] : lengthBySize)
            if (charsB >= 2 * charsA)
                EXPECT_GT(secondsB, secondsA) << charsB << " chars took " << secondsB << " s, " << charsA << " chars " << secondsA << " s";
}

} // namespace
