#include "engine/data/VoiceLines.h"

#include <mutex>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"
#include "engine/data/DataFile.h"

namespace engine {

namespace {

// Bumped when the way clips are made changes (synthesiser options, sample format), so every
// clip is rebuilt once rather than kept stale under an unchanged name.
constexpr std::string_view kClipFormat = "voice-clip-1";

struct VoiceCache {
    std::mutex mutex;
    bool loaded = false;
    std::string root;
    std::map<std::string, VoiceSettings, std::less<>> voices;
};

VoiceCache& Cache()
{
    static VoiceCache cache;
    return cache;
}

void AppendField(Fnv1a64& h, std::string_view bytes)
{
    h.Append(bytes);
    // A separator that text cannot hold keeps ("ab","c") and ("a","bc") apart.
    h.AppendByte(0xFF);
}

bool SafeVoiceName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name.front() == '-' || name.front() == '+') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '_'))
            return false;
    return true;
}

} // namespace

ENGINE_RECORD(VoiceSettings, voice, speed, pitch)

std::string VoiceLines::Hash(const VoiceSettings& voice, std::string_view text)
{
    Fnv1a64 h;
    AppendField(h, kClipFormat);
    AppendField(h, voice.voice);
    AppendField(h, std::to_string(voice.speed));
    AppendField(h, std::to_string(voice.pitch));
    AppendField(h, text);
    return h.Hex();
}

std::string VoiceLines::ClipFileName(const VoiceSettings& voice, std::string_view text)
{
    return std::string(kClipFolder) + "/" + Hash(voice, text) + ".wav";
}

bool VoiceLines::HasSpeech(std::string_view text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
    return false;
}

bool VoiceLines::ReadVoices(DataFile& file, std::map<std::string, VoiceSettings>& out)
{
    out.clear();
    const int before = file.errorCount();
    if (file.ExpectMembers({"voices"}) && !file.Has("voices")) file.Error("voices", "missing (an object of character name -> voice settings)");
    for (auto& [voice, source] : file.ReadTable<VoiceSettings>("voices", "voice")) {
        if (source.key().empty()) {
            source.Error({}, "a character name is empty");
            continue;
        }
        // Bounds are the synthesiser's own useful range; outside it the voice is unintelligible.
        source.CheckRange("speed", voice.speed, 80, 450, VoiceSettings{}.speed);
        source.CheckRange("pitch", voice.pitch, 0, 99, VoiceSettings{}.pitch);
        // The name is handed to the synthesiser as an argument: it must not read as an option.
        if (!source.RequireText("voice", voice.voice, "the character has no voice")) continue;
        if (!SafeVoiceName(voice.voice)) {
            source.Error("voice", "expected a synthesiser voice name (letters, digits, '-', '+', '_'), got \"" + voice.voice + "\"");
            continue;
        }
        out[source.key()] = std::move(voice);
    }
    return file.errorCount() == before;
}

void VoiceLines::Reload()
{
    VoiceCache& c = Cache();
    std::lock_guard lock(c.mutex);
    c.loaded = false;
    c.voices.clear();
}
ENGINE_PROCESS_STATE("VoiceLines", Caches, &VoiceLines::Reload)

bool VoiceLines::VoiceFor(std::string_view characterName, VoiceSettings& out)
{
    VoiceCache& c = Cache();
    std::lock_guard lock(c.mutex);
    if (!c.loaded || c.root != Content::root()) {
        c.loaded = true;
        c.root = Content::root();
        c.voices.clear();
        std::string text, reason;
        DataFile file{std::string(kVoicesWhere)};
        std::map<std::string, VoiceSettings> voices;
        if (!Content::ReadText(kVoicesFile, text, &reason))
            Log::Warning(kVoicesFile, ": ", reason, "; dialogue lines have no generated voice");
        else if (file.Parse(std::string(kVoicesFile), text, "dialogue lines have no generated voice") && ReadVoices(file, voices))
            c.voices.insert(voices.begin(), voices.end());
    }
    const auto it = c.voices.find(characterName);
    if (it == c.voices.end()) return false;
    out = it->second;
    return true;
}

std::string VoiceLines::ClipPathFor(std::string_view characterName, std::string_view subtitle)
{
    VoiceSettings voice;
    if (!HasSpeech(subtitle) || !VoiceFor(characterName, voice)) return {};
    return std::string(Content::kGeneratedPrefix) + ClipFileName(voice, subtitle);
}

} // namespace engine
