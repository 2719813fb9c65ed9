#pragma once
// One voiced line as authored in dialogue set-ups and scenes, with its timed cues. Lines are
// copied by value; two copies of one authored line compare equal, which is what the speaker's
// queue, its removals and its all-spoken test rely on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/data/FieldCodec.h"

enum class DialogueLinePosition : int32_t {
    MUST_BE_FACING_PLAYER = 0,
    ANY_NEARBY_POSITION = 1,
};

// A cue inside a line: raised once when the voice's playback passes `time` (seconds).
struct DialogueLineEvent {
    float time = 0.0f;
    std::string identifier;

    bool operator==(const DialogueLineEvent&) const = default;
};

struct DialogueLine {
    std::string customIdentifier;
    std::string characterName;
    // A line authored without one gets the voice the content build spoke for it (see the codec
    // below); a line whose voice was never built has none and is invalid.
    std::shared_ptr<engine::AudioClip> audioClip;
    std::string subtitleEnglish;
    int32_t variationNumber = 0;
    float preDelay = 0.0f;
    float postDelay = 0.0f;
    float customSubtitleLength = 0.0f;
    bool disabled = false;
    DialogueLinePosition position = DialogueLinePosition::MUST_BE_FACING_PLAYER;
    std::vector<DialogueLineEvent> dialogueEvents;

    // Texts and numbers by value, the clip by identity (clips are cached by path, so copies of
    // one authored line share theirs), the cues by value.
    bool operator==(const DialogueLine& other) const = default;
};

// Lines read from data fill a missing `audioClip` with their generated voice, wherever they sit.
namespace engine {
template <>
const FieldCodec* CodecFor<::DialogueLine>();
} // namespace engine
