#pragma once
// The pool of playing voices shared by audio sources, sound groups and playlist players. The
// playhead lives here, advanced by frame time, so every backend (a real device or silence)
// sees the same start, position and end of each sound.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioSource;
class PlaylistPlayer;
class Transform;

// A handle to one voice; it reads as stopped once the voice ends or is stolen.
struct VoiceId {
    int32_t index = -1;
    uint32_t generation = 0;
    bool valid() const { return index >= 0; }
    bool operator==(const VoiceId&) const = default;
};

enum class VoiceKind : int32_t { Source, OneShot, SoundGroup, Playlist };

struct Voice {
    VoiceKind kind = VoiceKind::Source;
    std::shared_ptr<AudioClip> clip;
    double playhead = 0.0; // frames into the clip
    float volume = 1.0f;   // the caller's volume, before group, master, bus and distance
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
    bool mute = false;
    float spatialBlend = 0.0f; // 0 = plain stereo, 1 = fully placed in the world
    Vector3 position;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    int bus = -1; // mixer bus index, -1 = straight to the master
    std::string group;    // sound group name
    int groupIndex = -1;  // that group in the service, so the mix reads its volume without a name lookup
    std::string playlist; // playlist name and clip id, for playlist voices
    std::string clipId;
    Ref<AudioSource> owner;       // sources: settings are read from it every frame
    Ref<PlaylistPlayer> player;   // playlist voices: the player whose volume applies
    Ref<Transform> follow;        // sounds pinned to a moving object
    bool followed = false;
    // Fades multiply the volume; reaching silence ends the voice (a silent voice would hold a
    // slot and still answer "playing").
    float fade = 1.0f;
    float fadeFrom = 1.0f;
    float fadeTo = 1.0f;
    float fadeSeconds = 0.0f;
    float fadeElapsed = 0.0f;
    bool fading = false;
    bool stopAfterFade = false;

    // Bookkeeping.
    bool active = false;
    uint32_t generation = 0;
    int startFrame = 0;
    uint64_t serial = 0;  // start order, for stealing
    uint32_t seeks = 0;   // bumped whenever the playhead jumps, so a backend resyncs
    float gain = 0.0f;    // the final linear gain of the last update
};

// The listener the mix is heard from: the AudioListener, else the main camera, else the origin.
struct ListenerState {
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
};

namespace audio {

constexpr int kMaxVoices = 64;

// Starts a voice (stealing one when all are busy) and returns its handle; an invalid handle
// when the voice has no clip.
VoiceId StartVoice(Voice voice);
void StopVoice(VoiceId id);
// The voice while it plays; null once it has ended or was stolen.
Voice* FindVoice(VoiceId id);
// Moves a playing voice's playhead (frames), telling the backend.
void SeekVoice(VoiceId id, double frames);
void StartFade(VoiceId id, float toVolume, float seconds, bool stopAfter);
// True when the voice this handle named ended by reaching the end of its clip.
bool EndedNaturally(VoiceId id);
// Calls fn(id, voice) for each playing voice.
template <class F> void ForEachVoice(F&& fn);
Voice* VoiceAt(int index);

} // namespace audio

template <class F> void audio::ForEachVoice(F&& fn)
{
    for (int i = 0; i < kMaxVoices; ++i)
        if (Voice* v = VoiceAt(i)) fn(VoiceId{i, v->generation}, *v);
}

} // namespace engine
