// validate-content: reads every scene, template and asset of a content folder with the game's
// own loaders and fails on any error, so broken data never reaches a build. Needs no display.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/ContentRules.h"
#include "engine/data/DataFile.h"
#include "engine/data/VoiceLines.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Configuration.h"
#include "game/core/GameConfiguration.h"
#include "game/core/GameConfigurationWorld.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: validate-content [--content DIR]\n"
    "  Loads project.json, build.json, the voice table, every .json under scenes/, templates/,\n"
    "  assets/ and dialogue/ (the scenes once per folder under editions/, with that folder's files,\n"
    "  whose world records must match their scenes' play spaces) and the audio data of the content\n"
    "  folder, prints each error and a summary, and exits 1 on any error.\n"
    "  --content DIR   the content folder (default: the built-in content folder)\n"
    "  --help          this text\n";

// Content paths ("templates/doors/KeyCode.json") of every JSON file below `sub`, sorted.
std::vector<std::string> JsonFiles(const fs::path& root, const char* sub)
{
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path dir = root / sub;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            out.push_back(fs::relative(it->path(), root, ec).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// Door portals whose values load but cannot work: a divisor of 0, sample counts and depth
// bits no render texture has, a portal nobody can cross. Errors fail the check; warnings do not.
const bool kPortalRules = [] {
    engine::ContentRules::Register("Teleporter", [](const engine::PlanComponent& component,
                                                    std::vector<engine::ContentRules::Finding>& out) {
        if (!component.fields) return; // every value at its default, which works
        Teleporter::Settings settings;
        for (const engine::PlanField& f : *component.fields) {
            const std::string& n = f.field->name;
            if (n == "downScale") settings.downScale = f.value.get<int>();
            else if (n == "antiAlising") settings.antiAlising = f.value.get<int>();
            else if (n == "depthBuffer") settings.depthBuffer = f.value.get<int>();
            else if (n == "teleportThresholdNear") settings.teleportThresholdNear = f.value.get<float>();
            else if (n == "teleportThresholdFar") settings.teleportThresholdFar = f.value.get<float>();
            else if (n == "angleThreshold") settings.angleThreshold = f.value.get<float>();
            else if (n == "forwardDestination" || n == "backDestination") settings.hasDestination |= !f.value.is_null();
        }
        for (const Teleporter::SettingsProblem& problem : Teleporter::CheckSettings(settings))
            out.push_back({problem.error, problem.field, problem.reason});
    });
    return true;
}();

using ScenePlans = std::map<std::string, std::shared_ptr<const engine::PreparedScene>>;

// A play space finds its world's record by its number, so the two must agree: a play space
// without a record gets no puzzles and no door out, a record without its play space is never
// played.
void CheckWorldRecords(const std::string& assetPath, const GameConfigurationWorld& world, const ScenePlans& plans)
{
    const std::string where = assetPath + ": asset GameConfigurationWorld field ";
    const int buildIndex = GameConfiguration::SceneBuildIndex(world.sceneName);
    if (buildIndex < 0) {
        engine::Log::Error(where, "\"sceneName\": scene \"", world.sceneName, "\" is not in the build");
        return;
    }
    const std::string& scenePath = engine::SceneManager::buildList()[static_cast<size_t>(buildIndex)].path;
    const auto plan = plans.find(scenePath);
    if (plan == plans.end() || !plan->second) return; // the scene's own errors are said already
    const engine::TypeInfo* playSpace = engine::TypeRegistry::Find(typeid(PlaySpace));
    std::set<int> numbers;
    for (const engine::PlanObject& object : plan->second->objects) {
        const int number = GameConfigurationWorld::PlaySpaceIndex(object.name);
        if (number < 0 || !playSpace) continue;
        for (uint32_t c = object.firstComponent; c < object.firstComponent + object.componentCount; ++c) {
            const engine::TypeInfo* type = plan->second->components[c].type;
            if (type && type->IsA(*playSpace)) numbers.insert(number);
        }
    }
    const int records = static_cast<int>(world.puzzles.size());
    for (const int number : numbers)
        if (number >= records)
            engine::Log::Error(where, "\"puzzles\": ", scenePath, " has play space \"", number, "\", but the world has ", records,
                               records == 1 ? " record" : " records", ": it would get no puzzles and no door");
    for (int i = 0; i < records; ++i)
        if (!numbers.contains(i))
            engine::Log::Error(where, "\"puzzles[", i, "]\": ", scenePath, " has no play space \"", i, "\" to take it");
}

} // namespace

int main(int argc, char** argv)
{
    std::string content = engine::Content::root();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
            continue;
        }
        std::cerr << "validate-content: unknown argument \"" << arg << "\"\n" << kUsage;
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        std::cerr << "validate-content: \"" << content << "\" is not a folder\n";
        return 2;
    }
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Content::SetRoot(content);
    const fs::path root(content);
    const int errorsBefore = engine::Log::ErrorCount();

    engine::ProjectSettings::Load((root / "project.json").string());
    engine::SceneManager::LoadBuildList((root / "build.json").string()); // names bad and missing scenes itself
    // The voices the content build speaks lines with, when the folder has spoken lines at all.
    if (fs::exists(root / engine::VoiceLines::kVoicesFile, ec)) {
        engine::DataFile voicesFile{std::string(engine::VoiceLines::kVoicesWhere)};
        std::map<std::string, engine::VoiceSettings> voices;
        if (voicesFile.LoadContent(engine::VoiceLines::kVoicesFile)) engine::VoiceLines::ReadVoices(voicesFile, voices);
    }

    const std::vector<std::string> scenes = JsonFiles(root, "scenes");
    const std::vector<std::string> templates = JsonFiles(root, "templates");
    std::vector<std::string> assets = JsonFiles(root, "assets");
    // Dialogue set-ups are assets too; the voice table beside them is not, and was read above.
    for (const std::string& d : JsonFiles(root, "dialogue"))
        if (d != engine::VoiceLines::kVoicesFile) assets.push_back(d);
    // Scenes name edition content through "edition/", so they are checked once per edition
    // folder, together with that folder's own files.
    std::vector<std::string> editions;
    for (auto it = fs::directory_iterator(root / "editions", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) editions.push_back(it->path().filename().string());
    std::sort(editions.begin(), editions.end());
    if (editions.empty()) editions.push_back({}); // no edition content: check the scenes once
    size_t editionFiles = 0;
    for (const std::string& edition : editions) {
        engine::AssetDatabase::Clear();
        engine::Content::SetEditionFolder(edition.empty() ? std::string() : "editions/" + edition);
        if (!edition.empty()) std::cout << "validate-content: edition " << edition << "\n";
        // The content rules judge a scene's own values, which no edition changes: once is enough.
        ScenePlans plans;
        for (const std::string& s : scenes) {
            const auto plan = engine::SceneLoader::Prepare(s);
            if (plan && edition == editions.front()) engine::ContentRules::Check(*plan);
            plans.emplace(s, plan);
        }
        if (edition.empty()) continue;
        // Assets are made as objects too, so their field values are assigned as the game would.
        for (const std::string& a : JsonFiles(root / "editions" / edition, "")) {
            const engine::Ref<engine::DataAsset> asset = engine::AssetDatabase::LoadAsset("edition/" + a, typeid(engine::DataAsset));
            if (const auto* world = dynamic_cast<const GameConfigurationWorld*>(asset.get()))
                CheckWorldRecords("editions/" + edition + "/" + a, *world, plans);
            ++editionFiles;
        }
    }
    engine::Content::SetEditionFolder(
        std::string("editions/") + Configuration::EditionName(Configuration::kBuiltEdition));
    for (const std::string& t : templates)
        if (const auto plan = engine::SceneLoader::PrepareTemplate(t)) engine::ContentRules::Check(*plan);
    for (const std::string& a : assets) engine::AssetDatabase::LoadAsset(a, typeid(engine::DataAsset));
    // Sound groups, playlists and buses, with every clip they name (generated ones included).
    engine::AudioService::Initialize();
    engine::AudioService::Shutdown();

    const int errors = engine::Log::ErrorCount() - errorsBefore;
    std::cout << "validate-content: " << scenes.size() << " scenes, " << templates.size() << " templates, "
              << assets.size() << " assets, " << editionFiles << " edition files in " << content << ": " << errors << (errors == 1 ? " error" : " errors")
              << "\n";
    engine::AssetDatabase::Clear();
    return errors == 0 ? 0 : 1;
}
