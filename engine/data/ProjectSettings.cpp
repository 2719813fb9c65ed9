#include "engine/data/ProjectSettings.h"

#include <algorithm>

#include "engine/core/ProcessState.h"
#include "engine/data/DataFile.h"

namespace engine {

namespace {

// "physics" as written: layers by name, resolved against the file's own layer table.
struct ProjectPhysicsData {
    Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f);
    std::vector<std::vector<std::string>> ignoreLayerCollisions;
};
ENGINE_RECORD(ProjectPhysicsData, gravity, ignoreLayerCollisions)

struct Settings {
    std::array<std::string, ProjectSettings::kLayerCount> layers;
    std::vector<std::string> tags;
    ProjectPhysics physics;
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

std::vector<ProjectSettings::ChangedHook>& Hooks()
{
    static std::vector<ProjectSettings::ChangedHook> hooks;
    return hooks;
}

void Changed()
{
    for (ProjectSettings::ChangedHook hook : Hooks()) hook();
}

// "8" -> 8; -1 for anything but a layer number.
int LayerNumber(const std::string& key)
{
    if (key.empty() || key.size() > 2 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int n = std::stoi(key);
    return n < ProjectSettings::kLayerCount ? n : -1;
}

int LayerNamed(const Settings& s, const std::string& name)
{
    const auto it = std::find(s.layers.begin(), s.layers.end(), name);
    return it == s.layers.end() || name.empty() ? -1 : static_cast<int>(it - s.layers.begin());
}

void ReadPhysics(DataFile& file, Settings& s)
{
    ProjectPhysicsData data;
    RecordSource source;
    if (!file.Read("physics", data, &source)) return;
    s.physics.hasGravity = source.Has("gravity");
    s.physics.gravity = data.gravity;
    for (size_t i = 0; i < data.ignoreLayerCollisions.size(); ++i) {
        const std::vector<std::string>& pair = data.ignoreLayerCollisions[i];
        const int a = pair.size() == 2 ? LayerNamed(s, pair[0]) : -1;
        const int b = pair.size() == 2 ? LayerNamed(s, pair[1]) : -1;
        if (a < 0 || b < 0) {
            source.Error("ignoreLayerCollisions[" + std::to_string(i) + "]", "expected two known layer names");
            continue;
        }
        s.physics.ignoredLayerPairs.emplace_back(a, b);
    }
}

} // namespace

bool ProjectSettings::Load(const std::string& file)
{
    DataFile f("project settings");
    if (!f.LoadPath(file) || !f.ExpectMembers({"layers", "tags", "physics"})) return false;
    Settings s = Defaults();
    const auto layers = f.ReadTable<std::string>("layers");
    if (!layers.empty()) s.layers = {};
    for (const auto& [name, source] : layers) {
        const int index = LayerNumber(source.key());
        if (index < 0) source.Error({}, "expected a layer number from 0 to 31 as the key");
        else s.layers[static_cast<size_t>(index)] = name;
    }
    if (f.Read("tags", s.tags) && std::find(s.tags.begin(), s.tags.end(), "Untagged") == s.tags.end())
        s.tags.insert(s.tags.begin(), "Untagged");
    ReadPhysics(f, s);
    S() = std::move(s);
    Changed();
    return f.errorCount() == 0;
}

void ProjectSettings::ResetToDefaults()
{
    S() = Defaults();
    Changed();
}

void ProjectSettings::AddChangedHook(ChangedHook hook)
{
    if (hook) Hooks().push_back(hook);
}
ENGINE_PROCESS_STATE("ProjectSettings", Settings, &ProjectSettings::ResetToDefaults)
const std::array<std::string, ProjectSettings::kLayerCount>& ProjectSettings::layers() { return S().layers; }
const std::vector<std::string>& ProjectSettings::tags() { return S().tags; }
bool ProjectSettings::IsKnownTag(std::string_view tag)
{
    const auto& t = S().tags;
    return std::find(t.begin(), t.end(), tag) != t.end();
}
const ProjectPhysics& ProjectSettings::physics() { return S().physics; }

} // namespace engine
