#include "engine/data/ProjectSettings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/ContentCache.h"

namespace engine {

namespace {
struct Settings {
    std::array<std::string, ProjectSettings::kLayerCount> layers;
    std::vector<std::string> tags;
    nlohmann::json raw = nlohmann::json::object();
};

// The layers and tags every project starts with, so code and tests run without the file.
Settings Defaults()
{
    Settings s;
    s.layers[0] = "Default";
    s.layers[1] = "TransparentFX";
    s.layers[2] = "Ignore Raycast";
    s.layers[4] = "Water";
    s.layers[5] = "UI";
    s.tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    return s;
}

Settings& S()
{
    static Settings s = Defaults();
    return s;
}
} // namespace

bool ProjectSettings::Load(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(file, ": project settings not found");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    std::string reason;
    if (!ParseJsonText(text.str(), doc, reason) || !doc.is_object()) {
        Log::Error(file, ": ", doc.is_discarded() ? reason : "expected an object with \"layers\" and \"tags\"");
        return false;
    }
    Settings s = Defaults();
    bool ok = true;
    if (auto it = doc.find("layers"); it != doc.end()) {
        if (!it->is_object()) {
            Log::Error(file, ": field \"layers\": expected {\"<number>\": \"<name>\", ...}");
            ok = false;
        } else {
            s.layers = {};
            for (const auto& [key, value] : it->items()) {
                int index = -1;
                if (!key.empty() && key.size() <= 2 && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    index = std::stoi(key);
                if (index < 0 || index >= kLayerCount || !value.is_string()) {
                    Log::Error(file, ": field \"layers.", key, "\": expected a layer number 0..31 with a name");
                    ok = false;
                    continue;
                }
                s.layers[static_cast<size_t>(index)] = value.get<std::string>();
            }
        }
    }
    if (auto it = doc.find("tags"); it != doc.end()) {
        if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const nlohmann::json& t) { return t.is_string(); })) {
            Log::Error(file, ": field \"tags\": expected a list of names");
            ok = false;
        } else {
            s.tags.clear();
            for (const auto& t : *it) s.tags.push_back(t.get<std::string>());
            if (std::find(s.tags.begin(), s.tags.end(), "Untagged") == s.tags.end()) s.tags.insert(s.tags.begin(), "Untagged");
        }
    }
    s.raw = std::move(doc);
    S() = std::move(s);
    return ok;
}

void ProjectSettings::ResetToDefaults() { S() = Defaults(); }
const std::array<std::string, ProjectSettings::kLayerCount>& ProjectSettings::layers() { return S().layers; }
const std::vector<std::string>& ProjectSettings::tags() { return S().tags; }
bool ProjectSettings::IsKnownTag(std::string_view tag)
{
    const auto& t = S().tags;
    return std::find(t.begin(), t.end(), tag) != t.end();
}
const nlohmann::json& ProjectSettings::raw() { return S().raw; }

} // namespace engine
