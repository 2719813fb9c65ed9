#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/PlaylistPlayer.h"
#include "tests/engine/audio/AudioFixture.h"

namespace enginetest {
namespace {

using namespace engine;

// Sound groups, buses and playlists as the game's content states them.
class AudioServiceTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        WriteTone("sounds/knock1.wav", 0.2f);
        WriteTone("sounds/knock2.wav", 0.2f);
        WriteTone("sounds/wind.wav", 1.0f);
        WriteTone("sounds/song_a.wav", 0.5f);
        WriteTone("sounds/song_b.wav", 0.5f);
        WriteTone("sounds/long.wav", 2.0f);
        WriteText("audio/mixer.json", R"({"buses": [
            {"name": "World", "exposed": "WorldVolume"},
            {"name": "Ambience", "parent": "World"},
            {"name": "Void", "exposed": "VoidVolume", "volume": -40}]})");
        WriteText("audio/sounds.json", R"({"soundGroups": [
            {"name": "knock", "clips": ["sounds/knock1.wav", "sounds/knock2.wav"], "variation": "sequential",
             "volume": 0.5, "minDistance": 2, "maxDistance": 40, "bus": "World"},
            {"name": "ambience_void", "clips": ["sounds/wind.wav"], "loop": true, "spatial": "2D", "bus": "Void"},
            {"name": "wind", "clips": ["sounds/wind.wav"], "bus": "Ambience"},
            {"name": "ghost", "clips": ["sounds/never_built.wav"]}]})");
        WriteText("audio/playlists.json", R"({"playlists": [
            {"name": "Desert", "bus": "Ambience", "clips": [{"id": "a", "clip": "sounds/song_a.wav"},
                                                            {"id": "b", "clip": "sounds/song_b.wav", "volume": 0.5}]},
            {"name": "Calm", "crossfade": 0.5, "loopPlaylist": false,
             "clips": [{"id": "a", "clip": "sounds/song_a.wav"}, {"id": "b", "clip": "sounds/long.wav"}]}]})");
    }

    static std::vector<const Voice*> Voices(std::string_view group = {})
    {
        std::vector<const Voice*> out;
        audio::ForEachVoice([&](VoiceId, Voice& v) {
            if (group.empty() || v.group == group) out.push_back(&v);
        });
        return out;
    }
};

TEST_F(AudioServiceTest, GroupsPlayWhereAskedAndRecordIt)
{
    Make("ear")->AddComponent<AudioListener>();
    const struct {
        const char* name;
        bool exists;
    } names[] = {{"knock", true}, {"ambience_void", true}, {"[None]", false}, {"Knock", false}};
    for (const auto& n : names) EXPECT_EQ(AudioService::SoundGroupExists(n.name), n.exists) << n.name;

    ASSERT_TRUE(AudioService::PlaySound3DAtPosition("knock", {0, 0, 4}, 0.8f));
    ASSERT_TRUE(AudioService::PlaySound3DAtPosition("knock", {1, 2, 3}));
    EXPECT_TRUE(AudioService::PlaySound("ambience_void"));
    const auto& played = AudioService::backend().played();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].clip, "knock1");
    EXPECT_EQ(played[1].clip, "knock2") << "sequential variation takes the clips in turn";
    EXPECT_EQ(played[0].group, "knock");
    EXPECT_EQ(played[0].position, Vector3(0, 0, 4));
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f); // caller's 0.8 × group's 0.5
    EXPECT_FLOAT_EQ(played[0].spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(played[0].gain, 0.4f * 0.5f); // minDistance 2 at 4 m
    EXPECT_FLOAT_EQ(played[2].spatialBlend, 0.0f) << "a 2D group stays 2D";
    EXPECT_TRUE(AudioService::IsSoundGroupPlaying("knock"));

    // A sound pinned to a transform follows it.
    SceneObject* cart = Make("cart");
    ASSERT_TRUE(AudioService::PlaySound3DAtTransform("wind", cart->transform()));
    cart->transform().SetPosition({5, 0, 0});
    Step();
    ASSERT_EQ(Voices("wind").size(), 1u);
    EXPECT_EQ(Voices("wind")[0]->position, Vector3(5, 0, 0));

    Step(12); // 0.2 s: the knocks end, the looping void goes on
    EXPECT_FALSE(AudioService::IsSoundGroupPlaying("knock"));
    EXPECT_TRUE(AudioService::IsSoundGroupPlaying("ambience_void"));
    AudioService::StopAllOfSound("ambience_void");
    EXPECT_FALSE(AudioService::IsSoundGroupPlaying("ambience_void"));
    AudioService::StopEverything();
    EXPECT_TRUE(Voices().empty());
}

TEST_F(AudioServiceTest, FadesEndWhereTheyShould)
{
    const struct {
        float to;
        bool stopAfter;
        bool playingAfter;
    } cases[] = {{0.5f, false, true}, {0.5f, true, false}, {0.0f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to << " stopAfter " << c.stopAfter);
        AudioService::StopEverything();
        ASSERT_TRUE(AudioService::PlaySound("ambience_void"));
        AudioService::FadeSoundGroupToVolume("ambience_void", c.to, 0.5f, c.stopAfter);
        Step(15);
        ASSERT_EQ(Voices("ambience_void").size(), 1u);
        EXPECT_NEAR(Voices("ambience_void")[0]->fade, 1.0f + (c.to - 1.0f) * 0.5f, 0.02f);
        Step(16);
        EXPECT_EQ(AudioService::IsSoundGroupPlaying("ambience_void"), c.playingAfter);
    }
    // Once faded out, the group plays again at full volume.
    ASSERT_TRUE(AudioService::PlaySound("ambience_void"));
    Step();
    EXPECT_FLOAT_EQ(Voices("ambience_void")[0]->fade, 1.0f);
}

TEST_F(AudioServiceTest, VolumesMultiplyThroughGroupMasterAndBuses)
{
    ASSERT_TRUE(AudioService::PlaySound("wind")); // Ambience under World under Master
    auto gain = [&] {
        Step();
        return Voices("wind").at(0)->gain;
    };
    EXPECT_FLOAT_EQ(gain(), 1.0f);
    const struct {
        float worldDb;
        float expected;
    } buses[] = {{-20.0f, 0.1f}, {-6.0206f, 0.5f}, {-80.0f, 0.0f}, {0.0f, 1.0f}};
    for (const auto& b : buses) {
        EXPECT_TRUE(AudioService::mixer().SetFloat("WorldVolume", b.worldDb));
        float readBack = 1;
        EXPECT_TRUE(AudioService::mixer().GetFloat("WorldVolume", readBack));
        EXPECT_EQ(readBack, b.worldDb);
        EXPECT_NEAR(gain(), b.expected, 1e-4) << b.worldDb << " dB";
    }
    float db = 0;
    EXPECT_TRUE(AudioService::mixer().GetFloat("VoidVolume", db));
    EXPECT_EQ(db, -40.0f);
    EXPECT_FALSE(AudioService::mixer().SetFloat("NoSuchVolume", -3.0f));

    AudioService::SetGroupVolume("wind", 0.5f);
    AudioService::SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(AudioService::GetGroupVolume("wind"), 0.5f);
    EXPECT_FLOAT_EQ(gain(), 0.125f);
    AudioService::SetPlaylistMasterVolume(0.0f); // playlists only
    EXPECT_FLOAT_EQ(gain(), 0.125f);
}

TEST_F(AudioServiceTest, UnknownNamesAndMissingClipsAreWarningsNotCrashes)
{
    EXPECT_FALSE(AudioService::PlaySound("no_such_group"));
    EXPECT_FALSE(AudioService::PlaySound3DAtPosition("no_such_group", {1, 2, 3}));
    AudioService::FadeSoundGroupToVolume("no_such_group", 0, 1);
    AudioService::StopAllOfSound("no_such_group");
    EXPECT_FALSE(AudioService::IsSoundGroupPlaying("no_such_group"));
    EXPECT_EQ(Log::CountContaining("unknown sound group \"no_such_group\""), 1) << "warned once, not per call";

    // A clip file that was never built is reported once, when the data loads; the group stays
    // silent.
    EXPECT_EQ(Log::CountContaining("audio/sounds.json: soundGroups[3] (\"ghost\") field \"clips[0]\": "
                                   "\"sounds/never_built.wav\": file not found"),
              1);
    EXPECT_FALSE(AudioService::PlaySound("ghost"));
    EXPECT_FALSE(AudioService::PlaySound("ghost"));
    EXPECT_EQ(Log::CountContaining("never_built.wav"), 1);

    // A file that exists but does not decode is reported at its first play, once.
    WriteText("sounds/knock1.wav", "not a wave file");
    AudioService::Shutdown();
    Log::ClearRecord();
    EXPECT_TRUE(AudioService::PlaySound("knock")) << "the other variation still plays";
    EXPECT_TRUE(AudioService::PlaySound("knock"));
    EXPECT_EQ(Log::CountContaining("soundGroups[0] (\"knock\") field \"clips[0]\": cannot play \"sounds/knock1.wav\""), 1);
    EXPECT_EQ(AudioService::backend().played().size(), 2u);
    EXPECT_EQ(AudioService::backend().played()[1].clip, "knock2");
}

TEST_F(AudioServiceTest, PlaylistPlayerTriggersAdvancesAndCrossfades)
{
    auto* player = Make("music")->AddComponent<PlaylistPlayer>();
    EXPECT_FALSE(player->TriggerPlaylistClip("a")) << "no playlist yet";
    EXPECT_FALSE(player->ChangePlaylist("Nowhere"));
    ASSERT_TRUE(player->ChangePlaylist("Desert"));
    EXPECT_TRUE(player->IsClipPlaying("a"));
    ASSERT_TRUE(player->TriggerPlaylistClip("b"));
    EXPECT_TRUE(player->IsClipPlaying("b"));
    EXPECT_FALSE(player->IsClipPlaying("a"));
    EXPECT_FALSE(player->TriggerPlaylistClip("zzz"));
    const PlayRecord& last = AudioService::backend().played().back();
    EXPECT_EQ(last.playlist, "Desert");
    EXPECT_EQ(last.clipId, "b");
    EXPECT_FLOAT_EQ(last.volume, 0.5f);

    // "b" ends after 30 frames; the looping playlist goes round to "a".
    Step(30);
    EXPECT_EQ(player->currentClipId(), "");
    Step();
    EXPECT_TRUE(player->IsClipPlaying("a"));

    AudioService::SetPlaylistMasterVolume(0.5f);
    player->playlistVolume = 0.5f;
    Step();
    bool seen = false;
    audio::ForEachVoice([&](VoiceId, Voice& v) {
        seen = true;
        EXPECT_FLOAT_EQ(v.gain, 0.25f);
    });
    EXPECT_TRUE(seen);

    // A crossfading playlist fades in over what played before, and between its own clips:
    // Desert's "a" and Calm's "a" fade out while Calm's "b" fades in.
    ASSERT_TRUE(player->ChangePlaylist("Calm"));
    EXPECT_EQ(Voices().size(), 2u);
    ASSERT_TRUE(player->TriggerPlaylistClip("b"));
    EXPECT_EQ(Voices().size(), 3u);
    Step(15);
    EXPECT_EQ(Voices().size(), 3u);
    Step(16);
    ASSERT_EQ(Voices().size(), 1u);
    EXPECT_EQ(Voices()[0]->clipId, "b");
    EXPECT_FLOAT_EQ(Voices()[0]->fade, 1.0f);
    // Calm does not loop: after its last clip (2 s from its start) nothing follows.
    Step(88);
    EXPECT_TRUE(player->IsClipPlaying("b"));
    Step(1);
    EXPECT_EQ(player->currentClipId(), "");
    Step(5);
    EXPECT_TRUE(Voices().empty());
    // Stopped by hand, the player does not move on to the next clip.
    ASSERT_TRUE(player->TriggerPlaylistClip("a"));
    AudioService::StopEverything();
    Step(2);
    EXPECT_TRUE(Voices().empty());
}

TEST_F(AudioServiceTest, ThePoolStealsTheQuietestVoice)
{
    Make("ear")->AddComponent<AudioListener>();
    for (int i = 0; i < audio::kMaxVoices; ++i)
        ASSERT_TRUE(AudioService::PlaySound3DAtPosition("wind", {0, 0, 2.0f + static_cast<float>(i % 8)}));
    EXPECT_EQ(AudioService::stolenVoiceCount(), 0);
    Step();
    // The farthest (quietest) wind is the one to go; the oldest of those first.
    VoiceId farthest;
    uint64_t oldest = UINT64_MAX;
    audio::ForEachVoice([&](VoiceId id, Voice& v) {
        if (v.position.z == 9.0f && v.serial < oldest) {
            oldest = v.serial;
            farthest = id;
        }
    });
    ASSERT_TRUE(AudioService::PlaySound("knock"));
    EXPECT_EQ(AudioService::stolenVoiceCount(), 1);
    EXPECT_FALSE(audio::FindVoice(farthest)) << "the handle of a stolen voice reads as stopped";
    EXPECT_TRUE(AudioService::IsSoundGroupPlaying("knock"));
}

} // namespace
} // namespace enginetest
