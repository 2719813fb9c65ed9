#pragma once
// Plays the clips of one playlist at a time (music, ambience): changes playlists, triggers a
// clip by identifier, moves on to the next clip when one ends, crossfades when the playlist asks.

#include <string>
#include <string_view>

#include "engine/audio/AudioVoices.h"
#include "engine/core/Component.h"

namespace engine {

struct Playlist;

class PlaylistPlayer : public Component {
public:
    std::string startPlaylistName; // played from Start; empty plays nothing
    float playlistVolume = 1.0f;

    // Switches to the named playlist and, when asked, starts its first clip. False (with a
    // warning) for an unknown playlist, which leaves the current one playing.
    bool ChangePlaylist(std::string_view playlistName, bool playFirstClip = true);
    // Plays the clip with this identifier of the current playlist, crossfading from the one
    // playing when the playlist has a crossfade time. False without a playlist or for an
    // unknown identifier.
    bool TriggerPlaylistClip(std::string_view clipId);
    bool IsClipPlaying(std::string_view clipId) const;
    void StopPlaylist();

    // Null when no playlist is set.
    const Playlist* currentPlaylist() const;
    const std::string& currentPlaylistName() const { return playlistName_; }
    // The identifier of the clip playing now; empty when none.
    std::string currentClipId() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool PlayIndex(int index);
    std::string playlistName_;
    int clipIndex_ = -1;
    VoiceId voice_;
};

} // namespace engine
