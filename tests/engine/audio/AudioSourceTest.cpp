#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/data/TypeRegistry.h"
#include "tests/engine/audio/AudioFixture.h"

namespace enginetest {
namespace {

using namespace engine;

class AudioSourceTest : public AudioTest {
protected:
    AudioSource* MakeSource(const std::string& clipPath)
    {
        SceneObject* o = Make("speaker");
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = AudioClip::Load(clipPath);
        return s;
    }
};

// A half-second line at 60 frames a second is 30 frames long; pitch scales that.
TEST_F(AudioSourceTest, PlayheadEndsAtTheClipsRealLength)
{
    WriteTone("sounds/line.wav", 0.5f);
    const struct {
        float pitch;
        int framesToEnd;
    } cases[] = {{1.0f, 30}, {2.0f, 15}, {0.5f, 60}, {1.5f, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = MakeSource("sounds/line.wav");
        ASSERT_TRUE(s->clip);
        s->pitch = c.pitch;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
        Step(c.framesToEnd - 1);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), (c.framesToEnd - 1) * kFrame * c.pitch, 1e-4);
        EXPECT_NEAR(s->timeSamples(), (c.framesToEnd - 1) * kFrame * c.pitch * 8000, 1.0);
        Step();
        EXPECT_FALSE(s->isPlaying()) << "still playing after " << c.framesToEnd << " frames";
        EXPECT_EQ(s->time(), 0.0f);
        Destroy(s->sceneObject());
        Step();
    }
}

// Started from game code mid-frame, a clip still gets exactly its length in frames.
class PlaysOnFirstUpdate : public Component {
public:
    void Update() override
    {
        if (!done) GetComponent<AudioSource>()->Play();
        done = true;
    }
    bool done = false;
};

TEST_F(AudioSourceTest, PlayFromUpdateCountsFromTheNextFrame)
{
    WriteTone("sounds/line.wav", 0.5f);
    AudioSource* s = MakeSource("sounds/line.wav");
    s->sceneObject()->AddComponent<PlaysOnFirstUpdate>();
    Step();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    Step(29);
    EXPECT_TRUE(s->isPlaying());
    Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopPauseAndSeek)
{
    WriteTone("sounds/hum.wav", 0.25f);
    AudioSource* s = MakeSource("sounds/hum.wav");
    s->loop = true;
    s->Play();
    Step(40); // 0.667 s: two and a half times round
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 40 * kFrame - 0.5f, 1e-3);

    s->Pause();
    const float paused = s->time();
    Step(10);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), paused);
    s->UnPause();
    Step();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), paused + kFrame, 1e-4);

    s->SetTime(0.1f);
    EXPECT_NEAR(s->time(), 0.1f, 1e-4);
    s->loop = false; // read live: the running voice now ends at the clip's end, 0.15 s on
    Step(8);
    EXPECT_TRUE(s->isPlaying());
    Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PositionDistanceAndLifetime)
{
    WriteTone("sounds/buzz.wav", 2.0f);
    SceneObject* ear = Make("ear");
    ear->AddComponent<AudioListener>();
    AudioSource* s = MakeSource("sounds/buzz.wav");
    s->transform().SetPosition({0, 0, 10});
    s->minDistance = 1.0f;
    s->volume = 0.8f;
    const struct {
        float blend;
        float gain;
    } cases[] = {{1.0f, 0.08f}, {0.5f, 0.8f * 0.55f}, {0.0f, 0.8f}};
    s->Play();
    for (const auto& c : cases) {
        s->spatialBlend = c.blend;
        Step();
        const Voice* v = nullptr;
        audio::ForEachVoice([&](VoiceId, Voice& voice) { v = &voice; });
        ASSERT_TRUE(v);
        EXPECT_NEAR(v->gain, c.gain, 1e-4) << "blend " << c.blend;
        EXPECT_EQ(v->position, Vector3(0, 0, 10));
    }
    s->mute = true;
    Step();
    audio::ForEachVoice([&](VoiceId, Voice& voice) { EXPECT_EQ(voice.gain, 0.0f); });

    // Destroying the object ends its sound; nothing dangles.
    Destroy(s->sceneObject());
    Step();
    int voices = 0;
    audio::ForEachVoice([&](VoiceId, Voice&) { ++voices; });
    EXPECT_EQ(voices, 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeOneShotsAndTheRecord)
{
    WriteTone("sounds/a.wav", 0.1f);
    WriteTone("sounds/b.wav", 1.0f);
    SceneObject* o = Make("box", nullptr, false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = AudioClip::Load("sounds/a.wav");
    s->volume = 0.5f;
    s->pitch = 1.25f;
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->PlayOneShot(AudioClip::Load("sounds/b.wav"), 0.5f);
    const auto& played = AudioService::backend().played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "a");
    EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(played[0].pitch, 1.25f);
    EXPECT_EQ(played[1].clip, "b");
    EXPECT_EQ(played[1].kind, VoiceKind::OneShot);
    EXPECT_FLOAT_EQ(played[1].volume, 0.25f);
    Step(10); // the main clip is over, the one-shot still plays
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(AudioService::backend().isSilent());
}

// Scene data names a source's clip by content path; a bad path is an error at load time.
TEST_F(AudioSourceTest, ClipFieldReadsAContentPath)
{
    WriteTone("sounds/door.wav", 0.3f);
    const TypeInfo* type = TypeRegistry::FindByName("AudioSource");
    ASSERT_TRUE(type);
    const FieldInfo* field = type->FindField("clip");
    ASSERT_TRUE(field);
    AudioSource* s = MakeSource("sounds/door.wav");
    s->clip.reset();

    PrepareContext ctx;
    ctx.file = "scenes/Room.json";
    ctx.where = "object \"Door\" component AudioSource";
    ctx.ResetField("clip");
    Json canonical;
    ASSERT_TRUE(field->codec->Prepare(Json("sounds/door.wav"), canonical, ctx));
    ApplyContext apply;
    field->codec->Apply(canonical, type->FieldAddress(*field, *s), apply);
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->name(), "door");
    WriteContext write;
    Json back;
    field->codec->Write(type->FieldAddress(*field, *s), back, write);
    EXPECT_EQ(back, "sounds/door.wav");

    EXPECT_FALSE(field->codec->Prepare(Json("../../door.wav"), canonical, ctx));
    EXPECT_FALSE(field->codec->Prepare(Json(3), canonical, ctx));
    EXPECT_FALSE(field->codec->Prepare(Json("sounds/not_built.wav"), canonical, ctx));
    EXPECT_EQ(Log::CountContaining("scenes/Room.json: object \"Door\" component AudioSource field \"clip\": "), 3);
    EXPECT_EQ(Log::CountContaining("clip \"sounds/not_built.wav\": file not found"), 1);
}

} // namespace
} // namespace enginetest
