#include "engine/audio/AudioService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/audio/PlaylistPlayer.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Content.h"
#include "engine/data/DataFile.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

// A sound group with what it loaded so far.
struct GroupEntry {
    SoundGroup data;
    float volume = 1.0f; // live group volume; starts at data.volume
    int bus = -1;
    std::vector<std::shared_ptr<AudioClip>> clips; // lazily decoded, parallel to data.clips
    std::vector<char> failed;
    int next = 0;     // sequential variation
    int lastPick = -1;
};

struct SlotEnd {
    uint32_t generation = 0;
    bool natural = false; // reached the end of its clip, rather than stopped or stolen
};

// Runs the mix once a frame. FrameEnd comes after LateUpdate, rendering and deferred
// destruction, so a source destroyed this frame has already let go of its voice and the
// listener is where the frame's camera ended up.
class AudioSystem final : public EngineSystem {
public:
    Slot slot() const override { return Slot::Audio; }
    void FrameEnd() override { AudioService::Update(Time::unscaledDeltaTime); }
    void Shutdown() override { AudioService::Shutdown(); }
};

struct State {
    bool initialized = false;
    std::unique_ptr<AudioBackend> backend;
    AudioMixer mixer;
    std::vector<GroupEntry> groups;
    std::vector<Playlist> playlists;
    std::array<Voice, audio::kMaxVoices> voices{};
    std::array<SlotEnd, audio::kMaxVoices> ends{};
    uint64_t serial = 0;
    float master = 1.0f;
    float playlistMaster = 1.0f;
    int stolen = 0;
    ListenerState listener;
    std::set<std::string, std::less<>> warned;
    AudioSystem system;
};

State& S()
{
    static State state;
    return state;
}

void WarnOnce(std::string_view what, std::string_view name)
{
    std::string key = std::string(what) + "\x1f" + std::string(name);
    if (S().warned.insert(key).second) Log::Warning("audio: unknown ", what, " \"", name, "\"");
}

GroupEntry* FindGroup(std::string_view name)
{
    for (GroupEntry& g : S().groups)
        if (g.data.name == name) return &g;
    return nullptr;
}

// Groups are only added while the data loads and dropped with every voice, so a voice's index
// stays good for as long as it plays.
float GroupVolume(const Voice& v)
{
    const std::vector<GroupEntry>& groups = S().groups;
    return v.groupIndex >= 0 && v.groupIndex < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(v.groupIndex)].volume : 1.0f;
}

// ---- data ------------------------------------------------------------------------------

// A mixer bus as "buses" gives it.
struct MixerBusData {
    std::string name;
    std::string parent = "Master";
    std::string exposed;
    float volume = 0.0f; // dB
};

ENGINE_RECORD(MixerBusData, name, parent, exposed, volume)
ENGINE_RECORD(SoundGroup, name, clips, variation, spatial, volume, pitch, loop, minDistance, maxDistance, bus)
ENGINE_RECORD(PlaylistClip, id, clip, volume, loop)
ENGINE_RECORD(Playlist, name, clips, loopPlaylist, crossfade, bus)

constexpr const char* kSkipped = "the entry is skipped";

// A content path, checked for shape (the file itself is read when first played).
bool ClipPathUsable(const RecordSource& source, const std::string& field, const std::string& path)
{
    std::string file, reason;
    if (Content::Resolve(path, file, &reason)) return true;
    source.Error(field, reason);
    return false;
}

void LoadBuses(DataFile& file)
{
    AudioMixer& mixer = S().mixer;
    for (auto& [bus, source] : file.ReadList<MixerBusData>("buses")) {
        if (!source.RequireText("name", bus.name, kSkipped)) continue;
        source.CheckRange("volume", bus.volume, -200.0f, 40.0f, MixerBusData{}.volume);
        if (bus.name == "Master") { // the root always exists; data may expose it or set its level
            mixer.bus(0)->volumeDb = bus.volume;
            mixer.bus(0)->exposedName = bus.exposed;
            continue;
        }
        const int parent = mixer.FindBus(bus.parent);
        if (parent < 0) source.Error("parent", "no bus \"" + bus.parent + "\" listed before it; routed to Master");
        if (mixer.AddBus(bus.name, parent < 0 ? 0 : parent, bus.volume, bus.exposed) < 0)
            source.Error("name", "a bus \"" + bus.name + "\" already exists; the entry is skipped");
    }
}

int ResolveBus(const RecordSource& source, const std::string& bus)
{
    if (bus.empty()) return -1;
    const int index = S().mixer.FindBus(bus);
    if (index < 0) source.Error("bus", "no bus \"" + bus + "\"; routed to Master");
    return index;
}

void LoadGroups(DataFile& file)
{
    const SoundGroup defaults;
    for (auto& [d, source] : file.ReadList<SoundGroup>("soundGroups")) {
        if (!source.RequireText("name", d.name, kSkipped)) continue;
        // A bad path is left out; the group's other clips still play.
        std::vector<std::string> clips;
        for (size_t c = 0; c < d.clips.size(); ++c)
            if (ClipPathUsable(source, "clips[" + std::to_string(c) + "]", d.clips[c])) clips.push_back(std::move(d.clips[c]));
        d.clips = std::move(clips);
        source.CheckChoice("variation", d.variation, {"random", "sequential"}, defaults.variation);
        source.CheckChoice("spatial", d.spatial, {"2D", "3D"}, defaults.spatial);
        source.CheckRange("volume", d.volume, 0.0f, 1.0f, defaults.volume);
        source.CheckRange("pitch", d.pitch, 0.01f, 8.0f, defaults.pitch);
        source.CheckRange("minDistance", d.minDistance, 0.0f, 100000.0f, defaults.minDistance);
        source.CheckRange("maxDistance", d.maxDistance, 0.0f, 100000.0f, defaults.maxDistance);
        if (d.maxDistance < d.minDistance) {
            source.Error("maxDistance", "less than minDistance; using minDistance");
            d.maxDistance = d.minDistance;
        }
        if (d.clips.empty()) source.Error("clips", "no clips; the group plays nothing");
        if (FindGroup(d.name)) {
            source.Error("name", "a sound group \"" + d.name + "\" already exists; the entry is skipped");
            continue;
        }
        GroupEntry g;
        g.bus = ResolveBus(source, d.bus);
        g.clips.resize(d.clips.size());
        g.failed.assign(d.clips.size(), 0);
        // Decoding waits for the first play, but a missing file is worth knowing at start-up.
        for (size_t c = 0; c < d.clips.size(); ++c) {
            std::string path;
            std::error_code ec;
            if (Content::Resolve(d.clips[c], path) && !std::filesystem::is_regular_file(path, ec)) {
                source.Error("clips[" + std::to_string(c) + "]", "\"" + d.clips[c] + "\": file not found");
                g.failed[c] = 1;
            }
        }
        d.file = source.file();
        d.entry = static_cast<int>(source.index());
        g.volume = d.volume;
        g.data = std::move(d);
        S().groups.push_back(std::move(g));
    }
}

void LoadPlaylists(DataFile& file)
{
    for (auto& [p, source] : file.ReadList<Playlist>("playlists")) {
        if (!source.RequireText("name", p.name, kSkipped)) continue;
        std::vector<PlaylistClip> clips;
        for (size_t c = 0; c < p.clips.size(); ++c) {
            PlaylistClip& pc = p.clips[c];
            const std::string at = "clips[" + std::to_string(c) + "]";
            const bool named = source.RequireText(at + ".id", pc.id, "the clip is skipped");
            if (!source.RequireText(at + ".clip", pc.clip, "the clip is skipped") || !named) continue;
            if (!ClipPathUsable(source, at + ".clip", pc.clip)) continue;
            source.CheckRange(at + ".volume", pc.volume, 0.0f, 1.0f, PlaylistClip{}.volume);
            clips.push_back(std::move(pc));
        }
        p.clips = std::move(clips);
        source.CheckRange("crossfade", p.crossfade, 0.0f, 60.0f, Playlist{}.crossfade);
        ResolveBus(source, p.bus);
        if (AudioService::PlaylistExists(p.name)) {
            source.Error("name", "a playlist \"" + p.name + "\" already exists; the entry is skipped");
            continue;
        }
        p.file = source.file();
        p.entry = static_cast<int>(source.index());
        S().playlists.push_back(std::move(p));
    }
}

void LoadData()
{
    namespace fs = std::filesystem;
    std::string dir;
    if (!Content::Resolve("audio", dir)) return;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<DataFile> files;
    for (const std::string& name : names) {
        DataFile file("audio data");
        if (file.LoadContent("audio/" + name, "its sounds, playlists and buses are not loaded") &&
            file.ExpectMembers({"buses", "soundGroups", "playlists"}))
            files.push_back(std::move(file));
    }
    // Buses first, from every file, so groups and playlists in any file can name them.
    for (DataFile& file : files) LoadBuses(file);
    for (DataFile& file : files) LoadGroups(file);
    for (DataFile& file : files) LoadPlaylists(file);
}

// ---- mixing ----------------------------------------------------------------------------

ListenerState FindListener()
{
    Transform* t = nullptr;
    if (AudioListener* l = AudioListener::active()) t = &l->transform();
    else if (Camera* c = Camera::main()) t = &c->transform();
    if (!t) return ListenerState{};
    return ListenerState{t->position(), t->rotation()};
}

int SourceBus(const AudioSource& s)
{
    if (s.outputMixer.empty()) return -1;
    const int bus = S().mixer.FindBus(s.outputMixer);
    if (bus < 0) WarnOnce("mixer bus", s.outputMixer);
    return bus;
}

// Sources are live: whatever game code set on the component this frame is what plays.
void PullFromOwner(Voice& v, const AudioSource& s)
{
    v.position = s.transform().position();
    v.pitch = std::max(0.0f, s.pitch); // also turns NaN into a standstill
    if (v.kind == VoiceKind::Source) v.loop = s.loop;
    v.mute = s.mute;
    v.spatialBlend = std::isfinite(s.spatialBlend) ? std::clamp(s.spatialBlend, 0.0f, 1.0f) : 0.0f;
    v.minDistance = s.minDistance;
    v.maxDistance = s.maxDistance;
    v.bus = SourceBus(s);
}

float ComputeGain(const Voice& v, const ListenerState& listener)
{
    State& st = S();
    float gain = v.mute ? 0.0f : v.volume * v.fade;
    switch (v.kind) {
    case VoiceKind::Source:
    case VoiceKind::OneShot:
        if (const AudioSource* s = v.owner.get()) gain *= std::max(0.0f, s->volume);
        break;
    case VoiceKind::SoundGroup:
        gain *= GroupVolume(v);
        gain *= st.master;
        break;
    case VoiceKind::Playlist:
        gain *= st.playlistMaster;
        if (const PlaylistPlayer* p = v.player.get()) gain *= std::max(0.0f, p->playlistVolume);
        break;
    }
    gain *= st.mixer.BusGain(v.bus);
    if (v.spatialBlend > 0.0f) {
        const float d = Vector3::Distance(v.position, listener.position);
        const float attenuation = AudioService::DistanceGain(d, v.minDistance, v.maxDistance);
        gain *= 1.0f + (attenuation - 1.0f) * v.spatialBlend;
    }
    return std::max(0.0f, gain);
}

void EndVoice(int index, bool natural)
{
    State& st = S();
    Voice& v = st.voices[static_cast<size_t>(index)];
    if (!v.active) return;
    st.ends[static_cast<size_t>(index)] = SlotEnd{v.generation, natural};
    v.active = false;
    v.clip.reset();
    v.owner = nullptr;
    v.player = nullptr;
    v.follow = nullptr;
    if (st.backend) st.backend->VoiceStopped(index);
}

std::shared_ptr<AudioClip> PickClip(GroupEntry& g)
{
    const int n = static_cast<int>(g.data.clips.size());
    for (int attempt = 0; attempt < n; ++attempt) {
        int pick;
        if (!g.data.randomVariation()) {
            pick = g.next % n;
            g.next = (g.next + 1) % n;
        } else {
            pick = Random::Range(0, n);
            // Hearing the same variation twice in a row is what variations are there to avoid.
            if (n > 1 && pick == g.lastPick) pick = (pick + 1 + Random::Range(0, n - 1)) % n;
        }
        const size_t i = static_cast<size_t>(pick);
        if (!g.clips[i] && !g.failed[i]) {
            std::string reason;
            g.clips[i] = AudioClip::Load(g.data.clips[i], &reason);
            if (!g.clips[i]) {
                g.failed[i] = 1;
                Log::Error(g.data.file, ": ", "soundGroups[", g.data.entry, "] (\"", g.data.name, "\") field \"clips[", i,
                           "]\": cannot play \"", g.data.clips[i], "\": ", reason);
            }
        }
        if (g.clips[i]) {
            g.lastPick = pick;
            return g.clips[i];
        }
        if (g.data.randomVariation()) g.lastPick = pick;
    }
    return nullptr;
}

// Calls fn(id) for each playing voice of the group; an unknown group is warned about.
template <class F> void ForEachVoiceOfGroup(std::string_view name, F&& fn)
{
    AudioService::Initialize();
    if (!FindGroup(name)) return WarnOnce("sound group", name);
    audio::ForEachVoice([&](VoiceId id, Voice& v) {
        if (v.kind == VoiceKind::SoundGroup && v.group == name) fn(id);
    });
}

bool PlayGroup(std::string_view name, float volume, float pitch, bool placed, Vector3 position, Transform* follow)
{
    AudioService::Initialize();
    GroupEntry* g = FindGroup(name);
    if (!g) {
        WarnOnce("sound group", name);
        return false;
    }
    auto clip = PickClip(*g);
    if (!clip) return false;
    Voice v;
    v.kind = VoiceKind::SoundGroup;
    v.clip = std::move(clip);
    v.volume = std::max(0.0f, volume);
    v.pitch = g->data.pitch * pitch;
    v.loop = g->data.loop;
    v.spatialBlend = placed && g->data.is3D() ? 1.0f : 0.0f;
    v.position = follow ? follow->position() : position;
    if (follow) {
        v.follow = follow;
        v.followed = true;
    }
    v.minDistance = g->data.minDistance;
    v.maxDistance = g->data.maxDistance;
    v.bus = g->bus;
    v.group = g->data.name;
    v.groupIndex = static_cast<int>(g - S().groups.data());
    return audio::StartVoice(std::move(v)).valid();
}

} // namespace

// ---- voices ------------------------------------------------------------------------------

VoiceId audio::StartVoice(Voice voice)
{
    AudioService::Initialize();
    State& st = S();
    if (!voice.clip || voice.clip->samples() <= 0) return {};
    int slot = -1;
    for (int i = 0; i < kMaxVoices; ++i)
        if (!st.voices[static_cast<size_t>(i)].active) {
            slot = i;
            break;
        }
    if (slot < 0) {
        // Every slot is busy: the quietest voice goes (it is the one least missed), the oldest
        // of equally quiet ones.
        for (int i = 0; i < kMaxVoices; ++i) {
            const Voice& c = st.voices[static_cast<size_t>(i)];
            if (slot < 0) {
                slot = i;
                continue;
            }
            const Voice& best = st.voices[static_cast<size_t>(slot)];
            if (c.gain < best.gain || (c.gain == best.gain && c.serial < best.serial)) slot = i;
        }
        EndVoice(slot, false);
        ++st.stolen;
    }
    Voice& v = st.voices[static_cast<size_t>(slot)];
    const uint32_t generation = v.generation + 1;
    v = std::move(voice);
    v.active = true;
    v.generation = generation;
    v.startFrame = Time::frameCount;
    v.serial = ++st.serial;
    v.pitch = std::max(0.0f, v.pitch);
    v.playhead = std::clamp(v.playhead, 0.0, static_cast<double>(v.clip->samples()));
    if (const AudioSource* s = v.owner.get()) PullFromOwner(v, *s);
    st.listener = FindListener();
    v.gain = ComputeGain(v, st.listener);
    PlayRecord r;
    r.clip = v.clip->name();
    r.group = v.group;
    r.playlist = v.playlist;
    r.clipId = v.clipId;
    r.kind = v.kind;
    r.position = v.position;
    r.volume = v.volume;
    if (v.kind == VoiceKind::SoundGroup) r.volume *= GroupVolume(v);
    if (v.kind == VoiceKind::Source || v.kind == VoiceKind::OneShot)
        if (const AudioSource* s = v.owner.get()) r.volume *= s->volume;
    r.gain = v.gain;
    r.pitch = v.pitch;
    r.spatialBlend = v.spatialBlend;
    r.loop = v.loop;
    r.frame = Time::frameCount;
    st.backend->Record(r);
    st.backend->VoiceStarted(slot, v);
    return VoiceId{slot, v.generation};
}

Voice* audio::VoiceAt(int index)
{
    State& st = S();
    if (!st.initialized || index < 0 || index >= kMaxVoices) return nullptr;
    Voice& v = st.voices[static_cast<size_t>(index)];
    return v.active ? &v : nullptr;
}

Voice* audio::FindVoice(VoiceId id)
{
    Voice* v = VoiceAt(id.index);
    return v && v->generation == id.generation ? v : nullptr;
}

bool audio::EndedNaturally(VoiceId id)
{
    if (!S().initialized || id.index < 0 || id.index >= kMaxVoices) return false;
    const SlotEnd& e = S().ends[static_cast<size_t>(id.index)];
    return e.generation == id.generation && e.natural;
}

void audio::StopVoice(VoiceId id)
{
    if (FindVoice(id)) EndVoice(id.index, false);
}

void audio::SeekVoice(VoiceId id, double frames)
{
    if (Voice* v = FindVoice(id)) {
        v->playhead = std::clamp(frames, 0.0, static_cast<double>(v->clip->samples()));
        ++v->seeks;
    }
}

void audio::StartFade(VoiceId id, float toVolume, float seconds, bool stopAfter)
{
    Voice* v = FindVoice(id);
    if (!v) return;
    v->fadeFrom = v->fade;
    v->fadeTo = std::max(0.0f, toVolume);
    v->fadeSeconds = std::max(0.0f, seconds);
    v->fadeElapsed = 0.0f;
    v->fading = true;
    v->stopAfterFade = stopAfter;
}

// ---- the service ------------------------------------------------------------------------

void AudioService::Initialize(bool openDevice)
{
    State& st = S();
    if (st.initialized) return;
    st.initialized = true;
    if (openDevice) {
        std::string reason;
        st.backend = OpenALAudioBackend::Open(&reason);
        if (!st.backend) Log::Info("audio: ", reason, "; playing silently");
    }
    if (!st.backend) st.backend = std::make_unique<SilentAudioBackend>();
    st.mixer.Clear();
    st.mixer.AddBus("Master", -1, 0.0f, "");
    LoadData();
    EngineSystem::Add(&st.system);
}

bool AudioService::isInitialized() { return S().initialized; }

std::string AudioService::deviceName()
{
    Initialize();
    return S().backend->isSilent() ? "silent" : S().backend->deviceName();
}

void AudioService::Shutdown()
{
    State& st = S();
    if (!st.initialized) return;
    StopEverything();
    EngineSystem::Remove(&st.system);
    st.backend.reset();
    st.mixer.Clear();
    st.groups.clear();
    st.playlists.clear();
    st.voices = {};
    st.ends = {};
    st.master = st.playlistMaster = 1.0f;
    st.stolen = 0;
    st.warned.clear();
    st.listener = {};
    st.initialized = false;
    AudioClip::ClearCache();
}
ENGINE_PROCESS_STATE("AudioService", Systems, &AudioService::Shutdown)

void AudioService::UseBackend(std::unique_ptr<AudioBackend> backend)
{
    Initialize();
    if (!backend) return;
    StopEverything();
    S().backend = std::move(backend);
}

AudioBackend& AudioService::backend()
{
    Initialize();
    return *S().backend;
}

AudioMixer& AudioService::mixer()
{
    Initialize();
    return S().mixer;
}

bool AudioService::PlaySound(std::string_view group, float volume, float pitch)
{
    return PlayGroup(group, volume, pitch, false, {}, nullptr);
}

bool AudioService::PlaySound3DAtTransform(std::string_view group, Transform& target, float volume, float pitch)
{
    return PlayGroup(group, volume, pitch, true, {}, &target);
}

bool AudioService::PlaySound3DAtPosition(std::string_view group, Vector3 position, float volume, float pitch)
{
    return PlayGroup(group, volume, pitch, true, position, nullptr);
}

void AudioService::FadeSoundGroupToVolume(std::string_view group, float volume, float seconds, bool stopAfter)
{
    ForEachVoiceOfGroup(group, [&](VoiceId id) { audio::StartFade(id, volume, seconds, stopAfter); });
}

void AudioService::StopAllOfSound(std::string_view group)
{
    ForEachVoiceOfGroup(group, audio::StopVoice);
}

void AudioService::StopEverything()
{
    if (!S().initialized) return;
    for (int i = 0; i < audio::kMaxVoices; ++i) EndVoice(i, false);
}

bool AudioService::SoundGroupExists(std::string_view group)
{
    Initialize();
    return FindGroup(group) != nullptr;
}

bool AudioService::IsSoundGroupPlaying(std::string_view group)
{
    Initialize();
    bool playing = false;
    audio::ForEachVoice([&](VoiceId, Voice& v) { playing = playing || (v.kind == VoiceKind::SoundGroup && v.group == group); });
    return playing;
}

float AudioService::GetGroupVolume(std::string_view group)
{
    Initialize();
    const GroupEntry* g = FindGroup(group);
    return g ? g->volume : 0.0f;
}

void AudioService::SetGroupVolume(std::string_view group, float volume)
{
    Initialize();
    GroupEntry* g = FindGroup(group);
    if (!g) return WarnOnce("sound group", group);
    g->volume = std::isfinite(volume) ? std::max(0.0f, volume) : g->volume;
}

const SoundGroup* AudioService::FindSoundGroup(std::string_view group)
{
    Initialize();
    const GroupEntry* g = FindGroup(group);
    return g ? &g->data : nullptr;
}

float AudioService::masterVolume() { return S().master; }
void AudioService::SetMasterVolume(float volume)
{
    if (std::isfinite(volume)) S().master = std::max(0.0f, volume);
}
float AudioService::playlistMasterVolume() { return S().playlistMaster; }
void AudioService::SetPlaylistMasterVolume(float volume)
{
    if (std::isfinite(volume)) S().playlistMaster = std::max(0.0f, volume);
}

bool AudioService::PlaylistExists(std::string_view playlist) { return GetPlaylist(playlist) != nullptr; }

const Playlist* AudioService::GetPlaylist(std::string_view playlist)
{
    Initialize();
    for (const Playlist& p : S().playlists)
        if (p.name == playlist) return &p;
    return nullptr;
}

float AudioService::DistanceGain(float distance, float minDistance, float maxDistance)
{
    minDistance = std::max(minDistance, 1e-3f);
    maxDistance = std::max(maxDistance, minDistance);
    return minDistance / std::clamp(distance, minDistance, maxDistance);
}

ListenerState AudioService::listener() { return S().listener; }
int AudioService::stolenVoiceCount() { return S().stolen; }

void AudioService::Update(float deltaSeconds)
{
    State& st = S();
    if (!st.initialized) return;
    const double dt = std::max(0.0f, deltaSeconds);
    st.listener = FindListener();
    for (int i = 0; i < audio::kMaxVoices; ++i) {
        Voice& v = st.voices[static_cast<size_t>(i)];
        if (!v.active) continue;
        if (v.kind == VoiceKind::Source || v.kind == VoiceKind::OneShot) {
            const AudioSource* s = v.owner.get();
            if (!s) { // its source is gone
                EndVoice(i, false);
                continue;
            }
            PullFromOwner(v, *s);
        } else if (v.kind == VoiceKind::Playlist && !v.player) {
            EndVoice(i, false);
            continue;
        }
        if (v.followed)
            if (const Transform* t = v.follow.get()) v.position = t->position();
        if (v.fading) {
            v.fadeElapsed += static_cast<float>(dt);
            const float u = v.fadeSeconds > 0.0f ? std::min(1.0f, v.fadeElapsed / v.fadeSeconds) : 1.0f;
            v.fade = v.fadeFrom + (v.fadeTo - v.fadeFrom) * u;
            if (u >= 1.0f) {
                v.fading = false;
                if (v.stopAfterFade || v.fade <= 0.0f) {
                    EndVoice(i, false);
                    continue;
                }
            }
        }
        // A voice started during this frame begins with the next one, wherever in the frame
        // it was started, so a clip of N frames' length plays for exactly N frames.
        if (!v.paused && v.startFrame != Time::frameCount) {
            v.playhead += dt * v.clip->frequency() * v.pitch;
            const double end = v.clip->samples();
            if (v.playhead + 1e-3 >= end) {
                if (!v.loop) {
                    EndVoice(i, true);
                    continue;
                }
                v.playhead = std::fmod(v.playhead, end);
            }
        }
        v.gain = ComputeGain(v, st.listener);
        st.backend->VoiceUpdated(i, v, st.listener);
    }
}

} // namespace engine
