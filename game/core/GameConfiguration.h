#pragma once
// The progress holder: the worlds in play order, the reached world and play space, the number
// of finished play-throughs and whether a game was started, kept in the key-value store. It
// lives on a scene object that survives scene changes; the static operations fall back to
// documented answers while no instance exists.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/GameConfigurationWorld.h"

class GameConfiguration : public engine::Component {
public:
    static constexpr int versionNumber = 1;

    std::vector<engine::Ref<GameConfigurationWorld>> worlds;
    int activeWorldIndex = 0;
    int activePuzzleIndex = 0;
    int gameCompletions = 0;
    bool gameInProgress = false;

    static inline engine::Ref<GameConfiguration> instance;

    void Start() override;
    void OnDestroy() override;

    static void SetGameInProgress();
    static bool GetGameInProgress();
    static void RestartGame();
    static void IncreaseActiveWorldIndex();
    static void SetActiveWorldIndex(int worldIndex);
    static int GetActiveWorldIndex();
    static int GetWorldCount();
    static std::string GetWorldDisplayName(int worldIndex);
    static int GetWorldSceneBuildIndex(int worldIndex);
    // The build index of the scene file "<sceneName>.json" in the build list, or -1.
    static int SceneBuildIndex(std::string_view sceneName);
    static int GetActivePuzzleIndex();
    static void SetActivePuzzleIndex(int puzzleIndex);
    // The record of the play space on that component's scene object (a PlaySpace), or none.
    static GameConfigurationPuzzle* GetPlaySpacePuzzleConfiguration(const engine::Component* playSpace);

private:
    void Load();
    // The world at an index when it exists, else none.
    GameConfigurationWorld* World(int worldIndex) const;
    GameConfigurationPuzzle* TryWorld(int worldIndex, int analyticsWorldNumber, const std::string& sceneName,
                                      const std::string& objectName) const;
};
