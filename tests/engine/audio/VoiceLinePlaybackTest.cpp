#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Content.h"
#include "engine/data/VoiceLines.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using namespace engine;

// The build speaks every authored subtitle; the clip the game finds for a line is that speech,
// and a source playing it stops exactly when the speech does, with or without a sound card.
class VoiceLinePlayback : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        AudioService::Shutdown();
        AudioClip::ClearCache();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        AudioService::Shutdown();
        AudioClip::ClearCache();
    }
};

TEST_F(VoiceLinePlayback, GeneratedLineStopsAtItsRealLength)
{
    const std::string path =
        VoiceLines::ClipPathFor("cell-44", "Hello there. I am Cell forty-four, and I will be your guide today.");
    ASSERT_FALSE(path.empty());
    std::string reason;
    auto clip = AudioClip::Load(path, &reason);
    ASSERT_TRUE(clip) << path << ": " << reason;
    // Spoken at the companion's pace, the sentence takes seconds, not a blip or a minute.
    EXPECT_GT(clip->length(), 2.0f);
    EXPECT_LT(clip->length(), 12.0f);

    auto* speaker = Make("speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->Play();
    const int frames = static_cast<int>(std::ceil(clip->length() * 60.0f - 1e-3f));
    Step(frames - 1);
    EXPECT_TRUE(source->isPlaying()) << "stopped before the speech ended";
    Step();
    EXPECT_FALSE(source->isPlaying()) << "still playing after " << frames << " frames of a " << clip->length()
                                      << " s line";
}

} // namespace
} // namespace enginetest
