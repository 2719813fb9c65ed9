#include "engine/data/VoiceLines.h"

#include <mutex>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"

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

bool VoiceLines::ParseVoices(const nlohmann::json& doc, std::map<std::string, VoiceSettings>& out, std::string& error)
{
    out.clear();
    if (!doc.is_object() || !doc.contains("voices") || !doc["voices"].is_object()) {
        error = "field \"voices\": must be an object of character name -> voice settings";
        return false;
    }
    for (const auto& [character, v] : doc["voices"].items()) {
        const std::string where = "voice \"" + character + "\": ";
        if (character.empty()) {
            error = "voices: a character name is empty";
            return false;
        }
        if (!v.is_object()) {
            error = where + "must be an object with \"voice\", \"speed\" and \"pitch\"";
            return false;
        }
        VoiceSettings s;
        if (!v.contains("voice") || !v["voice"].is_string() || !SafeVoiceName(v["voice"].get<std::string>())) {
            error = where + "field \"voice\": must be a synthesiser voice name (letters, digits, '-', '+', '_')";
            return false;
        }
        s.voice = v["voice"].get<std::string>();
        // Bounds are the synthesiser's own useful range; outside it the voice is unintelligible.
        auto readInt = [&](const char* field, int lo, int hi, int& dst) {
            if (!v.contains(field)) return true;
            const auto& f = v[field];
            if (!f.is_number_integer() || f.get<long long>() < lo || f.get<long long>() > hi) {
                error = where + "field \"" + field + "\": must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            dst = f.get<int>();
            return true;
        };
        if (!readInt("speed", 80, 450, s.speed) || !readInt("pitch", 0, 99, s.pitch)) return false;
        for (const auto& [key, unused] : v.items()) {
            (void)unused;
            if (key != "voice" && key != "speed" && key != "pitch") {
                error = where + "field \"" + key + "\": unknown (expected \"voice\", \"speed\", \"pitch\")";
                return false;
            }
        }
        out[character] = std::move(s);
    }
    return true;
}

void VoiceLines::Reload()
{
    VoiceCache& c = Cache();
    std::lock_guard lock(c.mutex);
    c.loaded = false;
    c.voices.clear();
}

bool VoiceLines::VoiceFor(std::string_view characterName, VoiceSettings& out)
{
    VoiceCache& c = Cache();
    std::lock_guard lock(c.mutex);
    if (!c.loaded || c.root != Content::root()) {
        c.loaded = true;
        c.root = Content::root();
        c.voices.clear();
        std::string text, reason;
        if (!Content::ReadText(kVoicesFile, text, &reason)) {
            Log::Warning(kVoicesFile, ": ", reason, "; dialogue lines have no generated voice");
        } else {
            const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            std::map<std::string, VoiceSettings> voices;
            std::string error;
            if (doc.is_discarded()) Log::Error(kVoicesFile, ": not valid JSON");
            else if (!ParseVoices(doc, voices, error)) Log::Error(kVoicesFile, ": ", error);
            else c.voices.insert(voices.begin(), voices.end());
        }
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
