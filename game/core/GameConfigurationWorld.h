#pragma once
// Authored progress data: one asset per world (its scene and mood) holding one puzzle record
// per play space, indexed by the play space's number.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/DataAsset.h"
#include "engine/data/ObjectTemplate.h"
#include "game/core/RenderSettingsMoods.h"

struct GameConfigurationPuzzle {
    using Mood = RenderSettingsMood;

    engine::Ref<engine::ObjectTemplate> puzzleManagerLogicalTemplate;
    engine::Ref<engine::ObjectTemplate> puzzleManagerDoorTemplate;
    float playSpaceRotateY = 0.0f;
    float timeBeforePuzzleSpawn = 1.0f;
    Mood renderSettingsEnter = Mood::DontChange;
    Mood renderSettingsPuzzleSolved = Mood::DontChange;
    // Filled by GameConfiguration's lookup each time it hands the record out.
    int worldIndexAnalytics = 0;
    int puzzleIndex = 0;
};

class GameConfigurationWorld : public engine::DataAsset {
public:
    // Asset names are this prefix followed by the world's display name.
    static constexpr std::string_view kNamePrefix = "GameConfigurationWorld_";

    std::string sceneName;
    RenderSettingsMood renderSettings = RenderSettingsMood::DontChange;
    std::vector<GameConfigurationPuzzle> puzzles;

    // A play space's object is named after the record it takes, "0", "1", ...: the number for
    // such a name, -1 for any other ("Scanning Area", "-1", "2b").
    static int PlaySpaceIndex(std::string_view objectName);
};
