#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "tests/engine/audio/AudioFixture.h"

namespace enginetest {
namespace {

using engine::AudioClip;

class AudioClipTest : public AudioTest {};

TEST_F(AudioClipTest, WavRoundTripKeepsShapeAndSamples)
{
    // A stereo ramp: left rises, right falls, so channel order and offsets both show.
    const int frames = 1000;
    std::vector<float> pcm(frames * 2);
    for (int i = 0; i < frames; ++i) {
        pcm[static_cast<size_t>(2 * i)] = static_cast<float>(i) / frames - 0.5f;
        pcm[static_cast<size_t>(2 * i + 1)] = 0.5f - static_cast<float>(i) / frames;
    }
    WritePcm("sounds/ramp.wav", pcm, 22050, 2);

    std::string reason;
    auto clip = AudioClip::Load("sounds/ramp.wav", &reason);
    ASSERT_TRUE(clip) << reason;
    EXPECT_EQ(clip->name(), "ramp");
    EXPECT_EQ(clip->path(), "sounds/ramp.wav");
    EXPECT_EQ(clip->samples(), frames);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 1000.0f / 22050.0f);

    std::vector<float> window(6, 99.0f);
    ASSERT_TRUE(clip->GetData(window.data(), 6, 500));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(window[static_cast<size_t>(i)], pcm[static_cast<size_t>(1000 + i)], 1.0f / 16384);

    // Reading across the end gives the last frame, then silence.
    std::vector<float> tail(4, 99.0f);
    ASSERT_TRUE(clip->GetData(tail.data(), 4, frames - 1));
    EXPECT_NEAR(tail[0], pcm[static_cast<size_t>(2 * frames - 2)], 1.0f / 16384);
    EXPECT_EQ(tail[2], 0.0f);
    EXPECT_EQ(tail[3], 0.0f);
    EXPECT_FALSE(clip->GetData(tail.data(), 4, -1));

    EXPECT_EQ(AudioClip::Load("sounds/ramp.wav"), clip) << "a content clip is decoded once and cached";
}

TEST_F(AudioClipTest, BadPathsGiveNoClipAndAReason)
{
    WriteText("sounds/notaudio.wav", "this is text, not RIFF");
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"sounds/missing.wav", "cannot decode"},
        {"sounds/notaudio.wav", "cannot decode"},
        {"../outside.wav", "must not leave"},
        {"/etc/passwd", "relative"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(AudioClip::Load(c.path, &reason)) << c.path;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
    }
}

TEST_F(AudioClipTest, ClipMadeInCodeReadsBackWhatWasSet)
{
    auto clip = AudioClip::Create("beep", 4, 1, 100);
    ASSERT_TRUE(clip);
    const float values[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    EXPECT_TRUE(clip->SetData(std::span<const float>(values, 5), 2)); // runs past the end: cut
    float out[4];
    clip->GetData(out, 4, 0);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.1f);
    EXPECT_EQ(out[3], 0.2f);
    EXPECT_FLOAT_EQ(clip->length(), 0.04f);
    EXPECT_FALSE(AudioClip::Create("bad", 10, 0, 44100));
    EXPECT_FALSE(AudioClip::Create("bad", -1, 1, 44100));
}

} // namespace
} // namespace enginetest
