#pragma once
// The game's sound manager: named sound groups, playlists and mixer buses read from
// content/audio/*.json on first use, the voice pool, and the once-a-frame mix update. Unknown
// names are a logged warning and a quiet no-op, never a crash.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioVoices.h"

namespace engine {

class Transform;

// A named sound: one or more clips (picked at random or in turn), its volume, and how it plays.
// Entries of "soundGroups" in content/audio/*.json, field for field.
struct SoundGroup {
    std::string name;
    std::vector<std::string> clips; // content paths
    std::string variation = "random"; // "sequential": play the clips in turn
    std::string spatial = "3D";       // "2D": heard at the listener, wherever it is played
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    float minDistance = 1.0f;
    float maxDistance = 50.0f;
    std::string bus;
    // Where the entry came from, for error lines.
    std::string file;
    int entry = 0;

    bool randomVariation() const { return variation != "sequential"; }
    bool is3D() const { return spatial != "2D"; }
};

struct PlaylistClip {
    std::string id;
    std::string clip; // content path
    float volume = 1.0f;
    bool loop = false;
};

// An ordered list of clips with identifiers; a PlaylistPlayer plays one playlist at a time.
struct Playlist {
    std::string name;
    std::vector<PlaylistClip> clips;
    bool loopPlaylist = true; // after the last clip ends, start again from the first
    float crossfade = 0.0f;   // seconds
    std::string bus;
    std::string file;
    int entry = 0;
};

class AudioService {
public:
    // Loads the audio data and chooses a backend: OpenAL when `openDevice` and a device opens,
    // the silent backend otherwise. The runner starts it at boot (with the device when a window
    // plays); every other call starts it, silent, when needed.
    static void Initialize(bool openDevice = false);
    static bool isInitialized();
    // What the mix plays on: the output device's name, or "silent".
    static std::string deviceName();
    // Stops every voice, drops the data and the backend; the next call starts afresh.
    static void Shutdown();
    // Swaps the backend (tests use an OpenAL loopback device); every voice is stopped first.
    static void UseBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    static AudioMixer& mixer();

    // ---- sound groups ------------------------------------------------------------------
    // Plays the group as a 2D sound (at the listener). False for an unknown or empty group.
    static bool PlaySound(std::string_view group, float volume = 1.0f, float pitch = 1.0f);
    // A 3D sound that follows `target` until it ends.
    static bool PlaySound3DAtTransform(std::string_view group, Transform& target, float volume = 1.0f, float pitch = 1.0f);
    static bool PlaySound3DAtPosition(std::string_view group, Vector3 position, float volume = 1.0f, float pitch = 1.0f);
    // Fades every playing voice of the group to `volume` (a factor of what it started at) over
    // `seconds`; stops them at the end when `stopAfter`, and always when the fade reaches 0.
    static void FadeSoundGroupToVolume(std::string_view group, float volume, float seconds, bool stopAfter = false);
    static void StopAllOfSound(std::string_view group);
    // Every voice: sound groups, playlists and audio sources.
    static void StopEverything();
    static bool SoundGroupExists(std::string_view group);
    static bool IsSoundGroupPlaying(std::string_view group);
    // The group's own volume, applied to its voices live; 0 for an unknown group.
    static float GetGroupVolume(std::string_view group);
    static void SetGroupVolume(std::string_view group, float volume);
    static const SoundGroup* FindSoundGroup(std::string_view group);

    // ---- master volumes ----------------------------------------------------------------
    // Scales every sound group voice.
    static float masterVolume();
    static void SetMasterVolume(float volume);
    // Scales every playlist voice.
    static float playlistMasterVolume();
    static void SetPlaylistMasterVolume(float volume);

    // ---- playlists ---------------------------------------------------------------------
    static bool PlaylistExists(std::string_view playlist);
    // Null (silently) for an unknown name.
    static const Playlist* GetPlaylist(std::string_view playlist);

    // ---- per frame ---------------------------------------------------------------------
    // The mix: advances playheads, ends voices, applies fades, distance, buses. The engine calls
    // it from its frame (see the system in AudioService.cpp); tests may call it directly.
    static void Update(float deltaSeconds);
    static ListenerState listener();
    // Voices taken from a playing sound because every slot was busy.
    static int stolenVoiceCount();
    // Attenuation of a 3D sound at `distance` (1 inside minDistance, minDistance / distance
    // out to maxDistance, held there beyond).
    static float DistanceGain(float distance, float minDistance, float maxDistance);
};

} // namespace engine
