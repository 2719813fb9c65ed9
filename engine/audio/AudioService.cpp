#include "engine/audio/AudioService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/audio/PlaylistPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Content.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/JsonFieldReader.h"
#include "engine/platform/Application.h"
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

// A content path, checked for shape (the file itself is read when first played).
bool ClipPath(const JsonFieldReader& r, const std::string& field, const Json& v, std::string& out)
{
    std::string file, reason;
    if (!v.is_string()) return r.Error(field, "expected a clip path such as \"sounds/door.wav\", got " + DescribeJson(v)), false;
    if (!Content::Resolve(v.get<std::string>(), file, &reason)) return r.Error(field, reason), false;
    out = v.get<std::string>();
    return true;
}

std::string Where(const char* list, size_t index, const Json& entry)
{
    std::string w = std::string(list) + "[" + std::to_string(index) + "]";
    if (entry.is_object()) {
        auto it = entry.find("name");
        if (it != entry.end() && it->is_string()) w += " (\"" + it->get<std::string>() + "\")";
    }
    return w;
}

const Json* List(const std::string& file, const Json& root, const char* key)
{
    auto it = root.find(key);
    if (it == root.end()) return nullptr;
    if (!it->is_array()) {
        Log::Error(file, ": field \"", key, "\": expected a list, got ", DescribeJson(*it));
        return nullptr;
    }
    return &*it;
}

bool EntryName(JsonFieldReader& r, const Json& entry, std::string& name)
{
    if (!entry.is_object()) return r.Error("", "expected an object, got " + DescribeJson(entry)), false;
    r.String("name", name);
    if (name.empty()) return r.Error("name", "missing; the entry is skipped"), false;
    return true;
}

void LoadBuses(const std::string& file, const Json& root)
{
    const Json* list = List(file, root, "buses");
    if (!list) return;
    AudioMixer& mixer = S().mixer;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        JsonFieldReader r(file, Where("buses", i, e), e);
        std::string name, parent = "Master", exposed;
        float volume = 0.0f;
        if (!EntryName(r, e, name)) continue;
        r.String("parent", parent);
        r.String("exposed", exposed);
        r.Number("volume", volume, -200.0f, 40.0f);
        r.RejectUnknown();
        if (name == "Master") { // the root always exists; data may expose it or set its level
            mixer.bus(0)->volumeDb = volume;
            mixer.bus(0)->exposedName = exposed;
            continue;
        }
        const int parentIndex = mixer.FindBus(parent);
        if (parentIndex < 0) {
            r.Error("parent", "no bus \"" + parent + "\" listed before it; routed to Master");
        }
        if (mixer.AddBus(name, parentIndex < 0 ? 0 : parentIndex, volume, exposed) < 0)
            r.Error("name", "a bus \"" + name + "\" already exists; the entry is skipped");
    }
}

int ResolveBus(JsonFieldReader& r, const std::string& bus)
{
    if (bus.empty()) return -1;
    const int index = S().mixer.FindBus(bus);
    if (index < 0) r.Error("bus", "no bus \"" + bus + "\"; routed to Master");
    return index;
}

void LoadGroups(const std::string& file, const Json& root)
{
    const Json* list = List(file, root, "soundGroups");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        JsonFieldReader r(file, Where("soundGroups", i, e), e);
        GroupEntry g;
        SoundGroup& d = g.data;
        if (!EntryName(r, e, d.name)) continue;
        if (const Json* clips = r.Get("clips")) {
            if (!clips->is_array()) r.Error("clips", "expected a list of clip paths, got " + DescribeJson(*clips));
            else
                for (size_t c = 0; c < clips->size(); ++c) {
                    std::string path;
                    if (ClipPath(r, "clips[" + std::to_string(c) + "]", (*clips)[c], path)) d.clips.push_back(path);
                }
        }
        std::string variation = "random", spatial = "3D";
        r.String("variation", variation);
        if (variation != "random" && variation != "sequential") r.Error("variation", "expected \"random\" or \"sequential\", got \"" + variation + "\"");
        d.randomVariation = variation != "sequential";
        r.String("spatial", spatial);
        if (spatial != "2D" && spatial != "3D") r.Error("spatial", "expected \"2D\" or \"3D\", got \"" + spatial + "\"");
        d.is3D = spatial != "2D";
        r.Number("volume", d.volume, 0.0f, 1.0f);
        r.Number("pitch", d.pitch, 0.01f, 8.0f);
        r.Bool("loop", d.loop);
        r.Number("minDistance", d.minDistance, 0.0f, 100000.0f);
        r.Number("maxDistance", d.maxDistance, 0.0f, 100000.0f);
        r.String("bus", d.bus);
        r.RejectUnknown();
        if (d.maxDistance < d.minDistance) {
            r.Error("maxDistance", "less than minDistance; using minDistance");
            d.maxDistance = d.minDistance;
        }
        if (d.clips.empty()) r.Error("clips", "no clips; the group plays nothing");
        if (FindGroup(d.name)) {
            r.Error("name", "a sound group \"" + d.name + "\" already exists; the entry is skipped");
            continue;
        }
        d.file = file;
        d.entry = static_cast<int>(i);
        g.volume = d.volume;
        g.bus = ResolveBus(r, d.bus);
        g.clips.resize(d.clips.size());
        g.failed.assign(d.clips.size(), 0);
        // Decoding waits for the first play, but a missing file is worth knowing at start-up.
        for (size_t c = 0; c < d.clips.size(); ++c) {
            std::string path;
            std::error_code ec;
            if (Content::Resolve(d.clips[c], path) && !std::filesystem::is_regular_file(path, ec)) {
                r.Error("clips[" + std::to_string(c) + "]", "\"" + d.clips[c] + "\": file not found");
                g.failed[c] = 1;
            }
        }
        S().groups.push_back(std::move(g));
    }
}

void LoadPlaylists(const std::string& file, const Json& root)
{
    const Json* list = List(file, root, "playlists");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        JsonFieldReader r(file, Where("playlists", i, e), e);
        Playlist p;
        if (!EntryName(r, e, p.name)) continue;
        if (const Json* clips = r.Get("clips")) {
            if (!clips->is_array()) r.Error("clips", "expected a list of {\"id\", \"clip\"} entries, got " + DescribeJson(*clips));
            else
                for (size_t c = 0; c < clips->size(); ++c) {
                    const Json& ce = (*clips)[c];
                    const std::string field = "clips[" + std::to_string(c) + "]";
                    if (!ce.is_object()) {
                        r.Error(field, "expected an object, got " + DescribeJson(ce));
                        continue;
                    }
                    JsonFieldReader cr(file, Where("playlists", i, e) + " " + field, ce);
                    PlaylistClip pc;
                    cr.String("id", pc.id);
                    if (const Json* path = cr.Get("clip")) ClipPath(cr, "clip", *path, pc.clip);
                    cr.Number("volume", pc.volume, 0.0f, 1.0f);
                    cr.Bool("loop", pc.loop);
                    cr.RejectUnknown();
                    if (pc.id.empty() || pc.clip.empty()) {
                        cr.Error(pc.id.empty() ? "id" : "clip", "missing; the clip is skipped");
                        continue;
                    }
                    p.clips.push_back(std::move(pc));
                }
        }
        r.Bool("loopPlaylist", p.loopPlaylist);
        r.Number("crossfade", p.crossfadeSeconds, 0.0f, 60.0f);
        r.String("bus", p.bus);
        r.RejectUnknown();
        ResolveBus(r, p.bus);
        if (AudioService::PlaylistExists(p.name)) {
            r.Error("name", "a playlist \"" + p.name + "\" already exists; the entry is skipped");
            continue;
        }
        p.file = file;
        p.entry = static_cast<int>(i);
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
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, Json>> docs;
    for (const std::string& name : files) {
        const std::string rel = "audio/" + name;
        std::string text, reason;
        if (!Content::ReadText(rel, text, &reason)) {
            Log::Error(rel, ": ", reason);
            continue;
        }
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            Log::Error(rel, ": not valid JSON; its sounds, playlists and buses are not loaded");
            continue;
        }
        if (!doc.is_object()) {
            Log::Error(rel, ": expected an object with \"buses\", \"soundGroups\" or \"playlists\", got ", DescribeJson(doc));
            continue;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "buses" && it.key() != "soundGroups" && it.key() != "playlists")
                Log::Error(rel, ": field \"", it.key(), "\": unknown field");
        docs.emplace_back(rel, std::move(doc));
    }
    // Buses first, from every file, so groups and playlists in any file can name them.
    for (auto& [file, doc] : docs) LoadBuses(file, doc);
    for (auto& [file, doc] : docs) LoadGroups(file, doc);
    for (auto& [file, doc] : docs) LoadPlaylists(file, doc);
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
        if (!g.data.randomVariation) {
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
        if (g.data.randomVariation) g.lastPick = pick;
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
    v.spatialBlend = placed && g->data.is3D ? 1.0f : 0.0f;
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

void AudioService::Initialize()
{
    State& st = S();
    if (st.initialized) return;
    st.initialized = true;
    if (!Application::isHeadless) {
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
