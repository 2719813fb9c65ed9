#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "tests/engine/audio/AudioFixture.h"

namespace enginetest {
namespace {

using namespace engine;

class OpenALBackendTest : public AudioTest {
protected:
    static float Rms(const std::vector<float>& v)
    {
        double sum = 0;
        for (float f : v) sum += static_cast<double>(f) * f;
        return static_cast<float>(std::sqrt(sum / static_cast<double>(v.size())));
    }
};

// The real mixing path, rendered into memory by an OpenAL Soft loopback device: what the
// engine starts is heard, at the gain it computed, and stops when the engine says so.
TEST_F(OpenALBackendTest, LoopbackHearsWhatTheEnginePlays)
{
    std::string reason;
    // Replacing one device by another leaves the new one the current context.
    auto first = OpenALAudioBackend::OpenLoopback(8000, &reason);
    ASSERT_TRUE(first) << "OpenAL Soft loopback must be available (libopenal1): " << reason;
    auto device = OpenALAudioBackend::OpenLoopback(8000, &reason);
    AudioService::UseBackend(std::move(first));
    ASSERT_TRUE(device) << "OpenAL Soft loopback must be available (libopenal1): " << reason;
    OpenALAudioBackend* al = device.get();
    AudioService::UseBackend(std::move(device));
    EXPECT_STREQ(AudioService::backend().name(), "openal-loopback");

    WriteTone("sounds/tone.wav", 1.0f, 8000);
    auto* s = Make("speaker")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = AudioClip::Load("sounds/tone.wav");
    std::vector<float> out(2 * 800);
    auto loudness = [&] {
        Step();
        EXPECT_TRUE(al->RenderLoopback(out.data(), 800));
        return Rms(out);
    };
    EXPECT_LT(loudness(), 1e-4f) << "silence before anything plays";
    s->Play();
    const float full = loudness();
    EXPECT_GT(full, 0.05f);
    s->volume = 0.25f;
    loudness(); // the gain change may land mid-buffer
    EXPECT_NEAR(loudness() / full, 0.25f, 0.05f);
    s->Stop();
    loudness();
    EXPECT_LT(loudness(), 1e-4f);
    EXPECT_EQ(AudioService::backend().played().size(), 1u);
}

} // namespace
} // namespace enginetest
