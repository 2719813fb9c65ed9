#include "game/core/GameConfiguration.h"

#include <charconv>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

using namespace engine;

ENGINE_RECORD(GameConfigurationPuzzle, puzzleManagerLogicalTemplate, puzzleManagerDoorTemplate, playSpaceRotateY,
              timeBeforePuzzleSpawn, renderSettingsEnter, renderSettingsPuzzleSolved)
ENGINE_STATE(GameConfigurationPuzzle, worldIndexAnalytics, puzzleIndex)
ENGINE_FIELDS(GameConfigurationWorld, engine::DataAsset, sceneName, renderSettings, puzzles)
ENGINE_FIELDS(GameConfiguration, engine::Component, worlds)
ENGINE_STATE(GameConfiguration, activeWorldIndex, activePuzzleIndex, gameCompletions, gameInProgress)

namespace {

constexpr const char* kVersionKey = "versionNumber";
constexpr const char* kWorldKey = "activeWorldIndex";
constexpr const char* kPuzzleKey = "activePuzzleIndex";
constexpr const char* kCompletionsKey = "gameCompletions";
constexpr const char* kInProgressKey = "gameInProgress";

// Every setter writes through at once: a progress change must survive the process being killed.
void Flush() { KeyValueStore::Save(); }

// The build list's scene file for a scene name: the path's last component is exactly
// "<name>.json", so "Desert" never matches "scenes/ColdDesert.json".
bool PathNamesScene(std::string_view path, std::string_view fileName)
{
    if (path.size() < fileName.size() || path.substr(path.size() - fileName.size()) != fileName) return false;
    return path.size() == fileName.size() || path[path.size() - fileName.size() - 1] == '/';
}

} // namespace

int GameConfigurationWorld::PlaySpaceIndex(std::string_view objectName)
{
    // The whole name must be a decimal number; a sign makes it some other name.
    if (objectName.empty() || objectName.front() < '0' || objectName.front() > '9') return -1;
    int index = 0;
    const char* end = objectName.data() + objectName.size();
    const auto [ptr, ec] = std::from_chars(objectName.data(), end, index);
    return ec == std::errc() && ptr == end ? index : -1;
}

void GameConfiguration::Start()
{
    DontDestroyOnLoad(sceneObject());
    instance = this;
    Load();
}

void GameConfiguration::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

void GameConfiguration::Load()
{
    const int storedVersion = KeyValueStore::GetInt(kVersionKey, versionNumber);
    if (storedVersion != versionNumber) {
        // Progress of another format is left untouched on disk, and this run starts from zero.
        Log::Warning("progress: stored version ", storedVersion, " is not ", versionNumber,
                     "; starting from the first world without changing the saved progress");
        return;
    }
    activeWorldIndex = KeyValueStore::GetInt(kWorldKey, 0);
    activePuzzleIndex = KeyValueStore::GetInt(kPuzzleKey, 0);
    gameCompletions = KeyValueStore::GetInt(kCompletionsKey, 0);
    gameInProgress = KeyValueStore::GetInt(kInProgressKey, 0) == 1;
    KeyValueStore::SetInt(kVersionKey, versionNumber);
    Flush();
}

void GameConfiguration::SetGameInProgress()
{
    GameConfiguration* self = instance.get();
    if (!self) return;
    self->gameInProgress = true;
    KeyValueStore::SetInt(kInProgressKey, 1);
    Flush();
}

bool GameConfiguration::GetGameInProgress()
{
    const GameConfiguration* self = instance.get();
    return self ? self->gameInProgress : false;
}

void GameConfiguration::RestartGame()
{
    GameConfiguration* self = instance.get();
    if (!self) return;
    self->activeWorldIndex = 0;
    self->activePuzzleIndex = 0;
    self->gameCompletions = 0;
    self->gameInProgress = false;
    KeyValueStore::SetInt(kWorldKey, 0);
    KeyValueStore::SetInt(kPuzzleKey, 0);
    KeyValueStore::SetInt(kCompletionsKey, 0);
    KeyValueStore::SetInt(kInProgressKey, 0);
    Flush();
}

void GameConfiguration::IncreaseActiveWorldIndex()
{
    GameConfiguration* self = instance.get();
    if (!self) return;
    const int count = static_cast<int>(self->worlds.size());
    if (count == 0) return; // no worlds to advance through; a modulo by zero would be undefined
    if (self->activeWorldIndex + 1 == count) ++self->gameCompletions;
    self->activeWorldIndex = (self->activeWorldIndex + 1) % count;
    KeyValueStore::SetInt(kWorldKey, self->activeWorldIndex);
    KeyValueStore::SetInt(kCompletionsKey, self->gameCompletions);
    Flush();
}

void GameConfiguration::SetActiveWorldIndex(int worldIndex)
{
    GameConfiguration* self = instance.get();
    if (!self) return;
    self->activeWorldIndex = worldIndex;
    KeyValueStore::SetInt(kWorldKey, worldIndex);
    Flush();
}

int GameConfiguration::GetActiveWorldIndex()
{
    const GameConfiguration* self = instance.get();
    return self ? self->activeWorldIndex : 0;
}

int GameConfiguration::GetWorldCount()
{
    const GameConfiguration* self = instance.get();
    return self ? static_cast<int>(self->worlds.size()) : 1;
}

GameConfigurationWorld* GameConfiguration::World(int worldIndex) const
{
    if (worldIndex < 0 || worldIndex >= static_cast<int>(worlds.size())) return nullptr;
    return worlds[static_cast<size_t>(worldIndex)].get();
}

std::string GameConfiguration::GetWorldDisplayName(int worldIndex)
{
    const GameConfiguration* self = instance.get();
    const GameConfigurationWorld* world = self ? self->World(worldIndex) : nullptr;
    if (!world) return std::to_string(worldIndex);
    // A name shorter than the prefix has no display part to cut out: it is shown whole.
    const size_t prefix = GameConfigurationWorld::kNamePrefix.size();
    return world->name.size() >= prefix ? world->name.substr(prefix) : world->name;
}

int GameConfiguration::GetWorldSceneBuildIndex(int worldIndex)
{
    constexpr int kFirstWorld = 2;
    const GameConfiguration* self = instance.get();
    const GameConfigurationWorld* world = self ? self->World(worldIndex) : nullptr;
    if (!world) return kFirstWorld;
    if (const int index = SceneBuildIndex(world->sceneName); index >= 0) return index;
    Log::Warning("progress: world ", worldIndex, " names scene \"", world->sceneName,
                 "\", which is not in the build; the first world is loaded instead");
    return kFirstWorld;
}

int GameConfiguration::SceneBuildIndex(std::string_view sceneName)
{
    const std::string fileName = std::string(sceneName) + ".json";
    const std::vector<BuildEntry>& build = SceneManager::buildList();
    for (size_t i = 0; i < build.size(); ++i)
        if (PathNamesScene(build[i].path, fileName)) return static_cast<int>(i);
    return -1;
}

int GameConfiguration::GetActivePuzzleIndex()
{
    const GameConfiguration* self = instance.get();
    return self ? self->activePuzzleIndex : 0;
}

void GameConfiguration::SetActivePuzzleIndex(int puzzleIndex)
{
    GameConfiguration* self = instance.get();
    if (!self) return;
    self->activePuzzleIndex = puzzleIndex;
    KeyValueStore::SetInt(kPuzzleKey, puzzleIndex);
    Flush();
}

GameConfigurationPuzzle* GameConfiguration::TryWorld(int worldIndex, int analyticsWorldNumber, const std::string& sceneName,
                                                     const std::string& objectName) const
{
    GameConfigurationWorld* world = World(worldIndex);
    if (!world || world->sceneName != sceneName) return nullptr;
    const int index = GameConfigurationWorld::PlaySpaceIndex(objectName);
    if (index < 0 || index >= static_cast<int>(world->puzzles.size())) return nullptr;
    GameConfigurationPuzzle& record = world->puzzles[static_cast<size_t>(index)];
    record.renderSettingsEnter = world->renderSettings;
    record.renderSettingsPuzzleSolved = world->renderSettings;
    record.puzzleIndex = index;
    record.worldIndexAnalytics = analyticsWorldNumber;
    return &record;
}

GameConfigurationPuzzle* GameConfiguration::GetPlaySpacePuzzleConfiguration(const Component* playSpace)
{
    const GameConfiguration* self = instance.get();
    if (!self || !playSpace || !playSpace->sceneObject()) return nullptr;
    const SceneObject& object = *playSpace->sceneObject();
    const std::string sceneName = Scene{object.sceneHandle()}.name();
    const int count = static_cast<int>(self->worlds.size());
    const int base = count * self->gameCompletions;
    // Worlds from the active one on belong to this play-through, the ones before it to the next.
    for (int w = self->activeWorldIndex; w < count; ++w)
        if (GameConfigurationPuzzle* r = self->TryWorld(w, base + w, sceneName, object.name)) return r;
    for (int w = 0; w < self->activeWorldIndex && w < count; ++w)
        if (GameConfigurationPuzzle* r = self->TryWorld(w, base + count + w, sceneName, object.name)) return r;
    return nullptr;
}
