#pragma once
// Where the build put the spoken clip of a dialogue line. The content build synthesises every
// subtitle with the speaking character's voice from content/dialogue/voices.json and names the
// file by a hash of text and voice; the game computes the same name here, so a line whose
// `audioClip` is not authored still finds its voice.

#include <map>
#include <string>
#include <string_view>

namespace engine {

class DataFile;

// One character's synthesiser settings, as authored in content/dialogue/voices.json.
struct VoiceSettings {
    std::string voice; // synthesiser voice name, e.g. "en-us+m3"
    int speed = 160;   // words per minute
    int pitch = 50;    // 0..99
};

class VoiceLines {
public:
    // The authored voices file, relative to the content folder.
    static constexpr std::string_view kVoicesFile = "dialogue/voices.json";
    // Folder of the clips inside the generated root.
    static constexpr std::string_view kClipFolder = "voice";

    // Sixteen lower-case hex digits naming the clip of `text` spoken with `voice`. The one
    // function both the content build and the game use; changing it renames every clip.
    static std::string Hash(const VoiceSettings& voice, std::string_view text);
    // "voice/<hash>.wav", relative to the generated root.
    static std::string ClipFileName(const VoiceSettings& voice, std::string_view text);

    // Where a voices file names its top in error lines.
    static constexpr std::string_view kVoicesWhere = "voice table";
    // Reads a parsed voices file ({"voices": {"cell-44": {"voice": ..., "speed": ..., "pitch": ...}}}),
    // one line per fault. False when there was any: the build refuses such a file, so no clip
    // was made from it.
    static bool ReadVoices(DataFile& file, std::map<std::string, VoiceSettings>& out);

    // "generated/voice/<hash>.wav" for a line of `characterName`, ready for Content::Resolve;
    // empty when the character has no voice or the subtitle holds no text. The voices file is
    // read from the current content folder once (again after the folder changes or Reload).
    static std::string ClipPathFor(std::string_view characterName, std::string_view subtitle);
    // The voice of a character from the content's voices file; false when it has none.
    static bool VoiceFor(std::string_view characterName, VoiceSettings& out);
    static void Reload();

    // True for text the synthesiser has something to say about (not empty or only blanks).
    static bool HasSpeech(std::string_view text);
};

} // namespace engine
