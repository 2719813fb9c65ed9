#include "game/companion/DialogueLine.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/TypeRegistry.h"
#include "engine/data/VoiceLines.h"

using namespace engine;

ENGINE_ENUM(DialogueLinePosition, MUST_BE_FACING_PLAYER, ANY_NEARBY_POSITION)
ENGINE_RECORD(DialogueLineEvent, time, identifier)
ENGINE_RECORD(DialogueLine, customIdentifier, characterName, audioClip, subtitleEnglish, variationNumber, preDelay,
              postDelay, customSubtitleLength, disabled, position, dialogueEvents)

namespace {

std::string TextMember(const Json& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Authors write the subtitle and the character; the content build speaks it. Reading a line
// puts the spoken clip's path where the authored clip would be, so the clip is loaded (and
// shared through the clip cache) exactly as an authored one. A voice that cannot be found is
// one warning here, once per read of the file, and leaves the line without a clip: invalid,
// so the speaker drops it rather than showing a subtitle with no voice or no length.
class DialogueLineCodec final : public detail::RecordCodecBase {
public:
    DialogueLineCodec() : RecordCodecBase(typeid(DialogueLine)) {}

    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (!RecordCodecBase::Prepare(in, out, ctx)) return false;
        // An authored clip, good or bad, is the author's choice and its own codec's concern.
        if (const auto it = in.find("audioClip"); it != in.end() && !it->is_null()) return true;

        const std::string character = TextMember(out, "characterName");
        const std::string subtitle = TextMember(out, "subtitleEnglish");
        const std::string path = VoiceLines::ClipPathFor(character, subtitle);
        std::string problem;
        if (!VoiceLines::HasSpeech(subtitle)) {
            problem = "no subtitle to speak";
        } else if (path.empty()) {
            problem = "character \"" + Log::Printable(character) + "\" has no voice in " + std::string(VoiceLines::kVoicesFile);
        } else {
            std::string file, reason;
            std::error_code ec;
            if (!Content::Resolve(path, file, &reason)) problem = "voice clip \"" + path + "\": " + reason;
            else if (!std::filesystem::is_regular_file(file, ec))
                problem = "voice clip \"" + path + "\" was not built (the content build speaks every line)";
        }
        if (problem.empty()) {
            out["audioClip"] = path;
            return true;
        }
        const auto disabled = out.find("disabled");
        if (disabled == out.end() || !disabled->is_boolean() || !disabled->get<bool>())
            Log::Warning(ctx.file, ": ", ctx.where, " field \"", ctx.fieldPath(), "\": no audioClip and ", problem,
                         "; the line is never spoken");
        return true;
    }
};

} // namespace

template <>
const FieldCodec* engine::CodecFor<DialogueLine>()
{
    static const DialogueLineCodec codec;
    return &codec;
}
