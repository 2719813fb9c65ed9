#include "engine/audio/PlaylistPlayer.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(PlaylistPlayer, Component, startPlaylistName, playlistVolume)

const Playlist* PlaylistPlayer::currentPlaylist() const
{
    return playlistName_.empty() ? nullptr : AudioService::GetPlaylist(playlistName_);
}

std::string PlaylistPlayer::currentClipId() const
{
    const Playlist* p = currentPlaylist();
    if (!p || !audio::FindVoice(voice_) || clipIndex_ < 0 || clipIndex_ >= static_cast<int>(p->clips.size())) return {};
    return p->clips[static_cast<size_t>(clipIndex_)].id;
}

bool PlaylistPlayer::ChangePlaylist(std::string_view playlistName, bool playFirstClip)
{
    const Playlist* p = AudioService::GetPlaylist(playlistName);
    if (!p) {
        Log::Warning("audio: unknown playlist \"", playlistName, "\" on \"", name(), "\"");
        return false;
    }
    // A crossfading playlist fades in over whatever played before it.
    const bool crossfade = p->crossfade > 0.0f && playFirstClip && !p->clips.empty() && audio::FindVoice(voice_);
    if (!crossfade) StopPlaylist();
    playlistName_ = p->name;
    clipIndex_ = -1;
    if (playFirstClip && !p->clips.empty() && !PlayIndex(0) && crossfade) StopPlaylist();
    return true;
}

bool PlaylistPlayer::TriggerPlaylistClip(std::string_view clipId)
{
    const Playlist* p = currentPlaylist();
    if (!p) return false;
    for (size_t i = 0; i < p->clips.size(); ++i)
        if (p->clips[i].id == clipId) return PlayIndex(static_cast<int>(i));
    Log::Warning("audio: playlist \"", p->name, "\" has no clip \"", clipId, "\"");
    return false;
}

bool PlaylistPlayer::IsClipPlaying(std::string_view clipId) const
{
    return !clipId.empty() && currentClipId() == clipId;
}

void PlaylistPlayer::StopPlaylist()
{
    audio::StopVoice(voice_);
    voice_ = {};
    clipIndex_ = -1;
}

bool PlaylistPlayer::PlayIndex(int index)
{
    const Playlist* p = currentPlaylist();
    if (!p || index < 0 || index >= static_cast<int>(p->clips.size())) return false;
    const PlaylistClip& pc = p->clips[static_cast<size_t>(index)];
    std::string reason;
    auto clip = AudioClip::Load(pc.clip, &reason);
    if (!clip) {
        Log::Error(p->file, ": playlists[", p->entry, "] (\"", p->name, "\") clip \"", pc.id, "\" field \"clip\": cannot play \"",
                   pc.clip, "\": ", reason);
        return false;
    }
    const bool crossfade = p->crossfade > 0.0f && audio::FindVoice(voice_);
    if (crossfade) audio::StartFade(voice_, 0.0f, p->crossfade, true);
    else audio::StopVoice(voice_);
    Voice v;
    v.kind = VoiceKind::Playlist;
    v.clip = std::move(clip);
    v.volume = pc.volume;
    v.loop = pc.loop;
    v.player = this;
    v.playlist = p->name;
    v.clipId = pc.id;
    v.bus = p->bus.empty() ? -1 : AudioService::mixer().FindBus(p->bus);
    if (crossfade) v.fade = 0.0f;
    voice_ = audio::StartVoice(std::move(v));
    if (crossfade) audio::StartFade(voice_, 1.0f, p->crossfade, false);
    clipIndex_ = index;
    return voice_.valid();
}

void PlaylistPlayer::Start()
{
    // Game code may have picked a playlist before the first frame; that choice stands.
    if (playlistName_.empty() && !startPlaylistName.empty()) ChangePlaylist(startPlaylistName);
}

void PlaylistPlayer::Update()
{
    if (!voice_.valid() || audio::FindVoice(voice_)) return;
    const bool ended = audio::EndedNaturally(voice_);
    voice_ = {};
    const Playlist* p = currentPlaylist();
    if (!ended || !p || p->clips.empty()) return;
    int next = clipIndex_ + 1;
    if (next >= static_cast<int>(p->clips.size())) {
        if (!p->loopPlaylist) {
            clipIndex_ = -1;
            return;
        }
        next = 0;
    }
    PlayIndex(next);
}

void PlaylistPlayer::OnDisable() { StopPlaylist(); }

} // namespace engine
