#pragma once
// One small circular walkable area, the unit of progress. While the player is in it, it runs
// the puzzle progression: greeting, logical puzzles, the door puzzle once its spot is in view,
// then the door portal; it gives hints, praise and retry suggestions along the way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/math/Vector2.h"
#include "engine/render/Renderer.h"
#include "game/core/GameConfigurationWorld.h"
#include "game/core/RenderSettingsMoods.h"

class Teleporter;
class PuzzleManagerBase;
class PuzzleManagerLogical;
class PuzzleManagerDoor;
class PlaySpaceDialogueSetup;
class WorldDialogueSetup;
struct DialogueLine;

class PlaySpace : public engine::Component {
public:
    enum class LINK_MODE : int32_t { CUSTOM = 1, CHAINED = 2, BOTH_SIDES_TO_NEXT = 3 };
    enum class HINT_MODE : int32_t { DEFAULT = 1, HIGH_PRIORITY = 2 };
    using Mood = RenderSettingsMood;

    engine::Callbacks<> onPlayerEnter;
    engine::Callbacks<> onPlayerExit;
    engine::Callbacks<float> puzzleAnimateInBegins;
    engine::Callbacks<> onEnterDialogueDone;

    engine::Ref<PlaySpace> nextPlaySpace;
    LINK_MODE linkMode = LINK_MODE::BOTH_SIDES_TO_NEXT;
    engine::Ref<engine::SceneObject> doorFrame;
    engine::Ref<Teleporter> doorTeleporterIncoming;
    engine::Ref<Teleporter> doorTeleporterOutgoing;
    engine::Vector2 cell44TeleportOffset{0.1f, 1.5f};
    engine::Ref<engine::ObjectTemplate> logicalPuzzleManagerTemplate;
    engine::Ref<engine::Transform> logicalPuzzleManagerParent;
    bool canViewLogicalPuzzleThroughDoor = false;
    engine::Ref<engine::ObjectTemplate> doorPuzzleManagerTemplate;
    engine::Ref<engine::Transform> doorPuzzleManagerParent;
    float timeBeforePuzzleSpawn = 3.0f;
    float timeBeforePuzzleSpawnDoorsOnly = 1.0f;
    bool showCell44 = true;
    bool enableCell44Collider = false;
    bool isInDigitalWorld = true;
    Mood renderSettingsEnter = Mood::DontChange;
    bool renderSettingsEnterApplyWhenSeen = false;
    Mood renderSettingsPuzzleSolved = Mood::DontChange;
    engine::Ref<engine::Renderer> platformRenderer;
    std::string dissolveShader = "Dissolve"; // shader name
    std::string dissolveTexture = "noise";   // built-in or content texture name
    engine::Ref<engine::ObjectTemplate> doorSpawnParticles;
    std::string ambiencePlaylist = "[No Playlist]";
    std::string ambiencePlaylistId;
    std::string musicPlaylist = "[No Playlist]";
    std::string musicPlaylistId;
    std::string doorDissolveSound = "[None]";
    std::string doorParticlesSound = "[None]";
    std::string platformGlowSound = "[None]";
    std::string playSpaceExitSound = "[None]";
    engine::Ref<PlaySpaceDialogueSetup> dialogue;
    engine::Ref<PlaySpaceDialogueSetup> overrideDialogueNonAR;
    engine::Ref<PlaySpaceDialogueSetup> overrideDialogueLogicalPuzzle;
    engine::Ref<PlaySpaceDialogueSetup> overrideDialogueDoorPuzzle;
    float puzzleRetrySuggestionInterval = 10.0f;
    float puzzleRetrySuggestionQuietTime = 1.0f;
    float puzzlePositiveFeedbackInterval = 10.0f;
    float puzzlePositiveFeedbackQuietTime = 2.0f;
    HINT_MODE puzzleHintMode = HINT_MODE::DEFAULT;
    float puzzleHintInterval = 20.0f;
    float puzzleHintQuietTime = 2.0f;
    float pleaseStandBackInterval = 10.0f;
    float pleaseStandBackQuietTime = 2.0f;

    // Run-time state.
    engine::Ref<PuzzleManagerLogical> logicalPuzzleManagerInstance;
    engine::Ref<PuzzleManagerDoor> doorPuzzleManagerInstance;
    bool allLogicalPuzzlesSolved = false;
    bool allDoorPuzzlesSolved = false;
    bool playDoorPuzzleSolvedDialogue = false;
    bool logicalPuzzleFinishedSpawning = false;
    bool doorPuzzleFinishedSpawning = false;
    int nextLogicalPuzzleHint = 0;
    int nextDoorPuzzleHint = 0;
    engine::Ref<WorldDialogueSetup> worldDialogueSetup;
    engine::Ref<PlaySpaceDialogueSetup> dialogueMain;
    engine::Ref<PlaySpaceDialogueSetup> dialogueLogicalPuzzle;
    engine::Ref<PlaySpaceDialogueSetup> dialogueDoorPuzzle;
    // A copy: the record's asset may be reloaded while the play space lives.
    std::optional<GameConfigurationPuzzle> gameConfigurationPuzzle;
    float progressAmount = 0.0f;
    bool platformGlowSoundPlaying = false;
    engine::Ref<engine::Renderer> beaconRenderer;
    engine::Ref<engine::Renderer> teleportPathRenderer;

    static inline engine::Ref<PlaySpace> currentPlaySpace;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlayerEnter();
    void PlayerExit();
    void CanBeSeenThroughTeleporter();
    void UpdateTeleporter(bool isEnabled);
    void UpdateDoorFrame(bool isEnabled);
    void UpdateDoorPuzzle(bool isEnabled);
    void InstantiateLogicalPuzzle();
    void RemoveLogicalPuzzle();
    void ApplyRenderSettingsEnter();
    void PlayCustomDialogueLine(const std::string& customIdentifier);

    PlaySpace* GetNextPlaySpace() const { return nextPlaySpace.get(); }
    void SetNextPlaySpace(PlaySpace* next) { nextPlaySpace = next; }
    Teleporter* GetTeleporterIncoming() const;
    Teleporter* GetTeleporterOutgoing() const;
    void SetTeleporterOutgoing(Teleporter* teleporter);
    engine::Transform& GetStartTransform() const { return transform(); }
    bool HasLogicalPuzzleFinishedSpawning() const { return logicalPuzzleFinishedSpawning; }
    bool HasDoorPuzzleFinishedSpawning() const { return doorPuzzleFinishedSpawning; }
    bool GetAllLogicalPuzzlesSolved() const { return allLogicalPuzzlesSolved; }
    bool GetAllDoorPuzzlesSolved() const { return allDoorPuzzlesSolved; }
    bool IsDoorFrameActive() const;
    engine::Transform* GetLogicalPuzzleParent() const { return logicalPuzzleManagerParent.get(); }
    engine::Transform* GetDoorPuzzleParent() const { return doorPuzzleManagerParent.get(); }
    bool ShowCell44() const { return showCell44; }
    bool EnableCell44Collider() const { return enableCell44Collider; }
    bool IsInDigitalWorld() const { return isInDigitalWorld; }
    engine::Vector2 GetCell44TeleportOffset() const { return cell44TeleportOffset; }
    WorldDialogueSetup* GetWorldDialogueSetup() const;
    engine::Transform& GetTransformForPreviousDoorPuzzle() const;
    bool CanExitForwards() const { return static_cast<bool>(nextPlaySpace); }
    bool CanExitBackwards() const { return nextPlaySpace && linkMode == LINK_MODE::BOTH_SIDES_TO_NEXT; }
    // True for this play space and for any met by following the chain; a chain that comes
    // back on itself (bad scene data) ends at the first repeat.
    bool CanPlaySpaceBeReachedFromHere(const PlaySpace* playSpace) const;
    std::string GetDoorPuzzleDisplayName() const;
    std::string GetAnalyticsWorldName() const;
    std::string GetAnalyticsPuzzleName() const;

    static PlaySpace* GetCurrentPlaySpace() { return currentPlaySpace.get(); }
    static void GotoNextPlaySpace();
    static void GotoPrevPlaySpace() {}
    static void PrepareForForcedLevelChange();

    // The spot the door puzzle waits to have clearly in view before it appears.
    engine::Vector3 DoorSpawnPoint() const;

    // Which stretch of its progression the play space is in (walkthroughs and tests read it).
    enum class PHASE : int32_t { DORMANT = 0, GREETING, LOGICAL_PUZZLES, DOOR_PLACEMENT, DOOR_PUZZLE, DONE };
    PHASE phase = PHASE::DORMANT;

    // The reaction rules' memory between frames of one phase.
    struct ReactionTimers {
        float lastRetrySuggestion = 0.0f;
        float lastPositiveFeedback = 0.0f;
        float lastHint = 0.0f;
        float rememberedProgress = 0.0f;
    };
    ReactionTimers reactions;
    float timeLastPleaseStandBack = 0.0f;

    // One frame of the reaction rules against a manager's completion; `doorPhase` chooses the
    // door's hint list and index. Public so the rules can be driven frame by frame in tests.
    void ApplyReactionRules(PuzzleManagerBase* manager, bool doorPhase);

private:
    engine::Routine PuzzleProgression();
    engine::Routine EnterDialogueWatcher();
    engine::Routine DoorPuzzleInstantiation();
    engine::Routine DissolveIn(std::vector<engine::Ref<engine::SceneObject>> objects, float delay, engine::Ref<PuzzleManagerLogical> logical);
    void ChooseDialogueSetups();
    void StopProgression();
    void LogicalSpawnDone(const PuzzleManagerLogical* spawned);
    void DoorSpawnDone();
    bool EnterLinesSpoken() const;
    float SpawnDelay() const;
    void RestartReactions();
    void RemoveReactionLines(bool logicalPhase);
    // A puzzle group from its template under its parent, placed at the parent's origin; none
    // (and one warning) when the template's root has no manager of that kind.
    template <class Manager>
    Manager* InstantiateGroup(const engine::Ref<engine::ObjectTemplate>& group, engine::Transform& parent, const char* field,
                              const char* managerType);
    void EnqueueCompanionLine(const std::vector<DialogueLine>& lines);

    engine::RoutineHandle progression_;
    engine::RoutineHandle watcher_;
    engine::RoutineHandle doorInstantiation_;
};
