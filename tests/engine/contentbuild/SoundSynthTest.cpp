// Synthesised sound effects: exact lengths, normalised peaks, click-free one-shots, seamless
// loops, and files that decode.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/data/Content.h"
#include "tests/engine/contentbuild/ContentBuildFixture.h"
#include "tools/content_build/SoundSynth.h"

namespace {

namespace fs = std::filesystem;
using contentbuild::BuildErrors;
using contentbuild::SoundRecipe;
using contentbuild::SoundSynth;

SoundRecipe ParseOne(const char* json)
{
    BuildErrors errors;
    std::vector<SoundRecipe> r = SoundSynth::ParseFile(json, "test.json", errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.lines().front());
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? SoundRecipe{} : r.front();
}

float MaxStep(const std::vector<float>& s, size_t from, size_t to)
{
    float m = 0;
    for (size_t i = from + 1; i < to; ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return m;
}

TEST(SoundSynth, EveryCommittedRecipeRendersItsLengthAtItsPeakWithoutClicks)
{
    size_t recipes = 0;
    for (const auto& e : fs::directory_iterator(fs::path(THRESHOLD_SOURCE_CONTENT_DIR) / "audio/recipes")) {
        BuildErrors errors;
        const std::string text = contentbuildtest::ReadText(e.path());
        for (const SoundRecipe& r : SoundSynth::ParseFile(text, e.path().filename().string(), errors)) {
            ++recipes;
            const std::vector<float> s = SoundSynth::Render(r);
            ASSERT_EQ(s.size(), static_cast<size_t>(std::llround(r.duration * r.sampleRate))) << r.name;
            float peak = 0;
            for (float v : s) peak = std::max(peak, std::fabs(v));
            EXPECT_NEAR(peak, r.gain, 1e-4) << r.name;
            if (r.loop) {
                // Played back to back, the seam is no bigger a step than the sound makes anyway.
                EXPECT_LE(std::fabs(s.front() - s.back()), 1.5f * MaxStep(s, 0, s.size()) + 1e-6f) << r.name;
            } else {
                EXPECT_LT(std::fabs(s.front()), 0.02f) << r.name << " starts with a click";
                EXPECT_LT(std::fabs(s.back()), 0.02f) << r.name << " ends with a click";
            }
        }
        EXPECT_TRUE(errors.empty()) << errors.lines().front();
    }
    EXPECT_GE(recipes, 30u);
}

TEST(SoundSynth, LoopSeamIsSmoothWhereARawCutWouldJump)
{
    // 110.25 Hz leaves a quarter cycle over at one second: cut raw, the seam would jump from
    // the crest straight back to zero.
    const SoundRecipe r = ParseOne(R"({"sounds": {"hum": {"duration": 1.0, "gain": 1.0, "loop": true,
        "layers": [{"type": "tone", "wave": "sine", "frequency": 110.25}]}}})");
    const double rawJump = std::fabs(std::sin(2 * 3.14159265358979 * 110.25 * 44099 / 44100) - std::sin(0.0));
    ASSERT_GT(rawJump, 0.9);
    const std::vector<float> looped = SoundSynth::Render(r);
    const float sineStep = static_cast<float>(2 * 3.14159265 * 110.25 / 44100);
    EXPECT_LE(std::fabs(looped.back() - looped.front()), 1.5f * sineStep);
    EXPECT_LE(MaxStep(looped, 0, looped.size()), 1.5f * sineStep) << "the cross-fade itself made a step";
    EXPECT_EQ(SoundSynth::Render(r), looped) << "the same recipe must make the same samples";
}

TEST(SoundSynth, WritesSixteenBitWavThatDecodesToTheSameSamples)
{
    const SoundRecipe r = ParseOne(R"({"sounds": {"chirp": {"duration": 0.25, "sampleRate": 22050, "gain": 0.5,
        "layers": [{"type": "tone", "wave": "saw", "frequency": 300, "frequencyEnd": 1200,
                    "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.5, "release": 0.05}},
                   {"type": "noise", "color": "pink", "lowpass": 2000, "gain": 0.3, "start": 0.1, "length": 0.1}]}}})");
    const std::vector<float> s = SoundSynth::Render(r);
    contentbuildtest::ScratchDir dir;
    const std::string file = (dir.path() / "chirp.wav").string();
    std::string error;
    ASSERT_TRUE(SoundSynth::WriteWav(file, s, r.sampleRate, error)) << error;
    EXPECT_FALSE(fs::exists(file + ".tmp"));

    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 22050);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<float> back(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_read_float(f, back.data(), info.frames), info.frames);
    sf_close(f);
    ASSERT_EQ(back.size(), s.size());
    for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(back[i], s[i], 1.0 / 16384) << "sample " << i;
}

} // namespace
