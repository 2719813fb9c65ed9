#pragma once
// A temporary content folder for audio tests: WAVs synthesised with libsndfile and the audio
// data files each test states, with the audio service reset around every test.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {

class AudioTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::AudioService::Shutdown();
        engine::Log::ClearRecord();
        previousRoot_ = engine::Content::root();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("threshold-audio-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "audio");
        std::filesystem::create_directories(dir_ / "sounds");
        engine::Content::SetRoot(dir_.string());
    }
    void TearDown() override
    {
        EngineTest::TearDown(); // shuts the audio service down through its engine system
        engine::AudioService::Shutdown();
        engine::Content::SetRoot(previousRoot_);
        std::filesystem::remove_all(dir_);
    }

    void WriteText(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    // A mono sine WAV of `seconds` at `rate` (16-bit PCM), written under the content folder.
    void WriteTone(const std::string& rel, float seconds, int rate = 8000, int channels = 1, float hz = 440.0f)
    {
        const int frames = static_cast<int>(std::lround(seconds * rate));
        std::vector<float> pcm(static_cast<size_t>(frames * channels));
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                pcm[static_cast<size_t>(i * channels + c)] =
                    0.5f * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(rate)) * (c ? -1.0f : 1.0f);
        WritePcm(rel, pcm, rate, channels);
    }
    void WritePcm(const std::string& rel, const std::vector<float>& pcm, int rate, int channels)
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const std::string path = (dir_ / rel).string();
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / static_cast<size_t>(channels)));
        sf_close(f);
    }

    std::filesystem::path dir_;

private:
    std::string previousRoot_;
};

} // namespace enginetest
