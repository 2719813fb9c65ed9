#include "game/world/PlaySpace.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/TypeRegistry.h"
#include "engine/query/WalkActions.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "game/companion/DialogueSpeaker.h"
#include "game/companion/PlaySpaceDialogueSetup.h"
#include "game/companion/WorldDialogueSetup.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/core/Events.h"
#include "game/core/GameConfiguration.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/PuzzleManagerDoor.h"
#include "game/puzzles/PuzzleSolverDoor.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/scanning/ARFloorScanning.h"
#include "game/world/Teleporter.h"

using namespace engine;
using Mode = Configuration::CAMERA_CONTROL_MODE;

ENGINE_ENUM(PlaySpace::LINK_MODE, CUSTOM, CHAINED, BOTH_SIDES_TO_NEXT)
ENGINE_ENUM(PlaySpace::HINT_MODE, DEFAULT, HIGH_PRIORITY)
ENGINE_ENUM(PlaySpace::PHASE, DORMANT, GREETING, LOGICAL_PUZZLES, DOOR_PLACEMENT, DOOR_PUZZLE, DONE)
ENGINE_FIELDS(PlaySpace, engine::Component, nextPlaySpace, linkMode, doorFrame, doorTeleporterIncoming, doorTeleporterOutgoing,
              cell44TeleportOffset, logicalPuzzleManagerTemplate, logicalPuzzleManagerParent, canViewLogicalPuzzleThroughDoor,
              doorPuzzleManagerTemplate, doorPuzzleManagerParent, timeBeforePuzzleSpawn, timeBeforePuzzleSpawnDoorsOnly, showCell44,
              enableCell44Collider, isInDigitalWorld, renderSettingsEnter, renderSettingsEnterApplyWhenSeen, renderSettingsPuzzleSolved,
              platformRenderer, dissolveShader, dissolveTexture, doorSpawnParticles, ambiencePlaylist, ambiencePlaylistId, musicPlaylist,
              musicPlaylistId, doorDissolveSound, doorParticlesSound, platformGlowSound, playSpaceExitSound, dialogue,
              overrideDialogueNonAR, overrideDialogueLogicalPuzzle, overrideDialogueDoorPuzzle, puzzleRetrySuggestionInterval,
              puzzleRetrySuggestionQuietTime, puzzlePositiveFeedbackInterval, puzzlePositiveFeedbackQuietTime, puzzleHintMode,
              puzzleHintInterval, puzzleHintQuietTime, pleaseStandBackInterval, pleaseStandBackQuietTime)
ENGINE_STATE(PlaySpace, logicalPuzzleManagerInstance, doorPuzzleManagerInstance, allLogicalPuzzlesSolved, allDoorPuzzlesSolved,
             playDoorPuzzleSolvedDialogue, logicalPuzzleFinishedSpawning, doorPuzzleFinishedSpawning, nextLogicalPuzzleHint,
             nextDoorPuzzleHint, worldDialogueSetup, dialogueMain, dialogueLogicalPuzzle, dialogueDoorPuzzle, progressAmount,
             platformGlowSoundPlaying, beaconRenderer, teleportPathRenderer, phase, timeLastPleaseStandBack)

namespace {

constexpr std::string_view kNone = "[None]";
// The dissolve-in always takes this long, whatever the delay before it.
constexpr float kDissolveSeconds = 2.0f;


void ReplaceNone(std::string& sound, const char* builtIn)
{
    if (sound == kNone) sound = builtIn;
}

// Walkthroughs read the current play space's name and any field of a play space by name.
const bool kQueries = [] {
    WalkQueries::Register("playspace.current", [](std::string_view, std::string_view) {
        const PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
        return QueryResult::Of(WalkValue::String(current ? current->sceneObject()->name : "none"));
    });
    WalkQueries::Register("playspace.", [](std::string_view rest, std::string_view) {
        // "<name>.<field>"; a play space's name holds no dot ("0", "Scanning Area").
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
            return QueryResult::Fail("playspace." + std::string(rest) + " needs playspace.<name>.<field>");
        const std::string_view name = rest.substr(0, dot), field = rest.substr(dot + 1);
        for (PlaySpace* p : FindObjectsOfType<PlaySpace>(true)) {
            if (p->sceneObject()->name != name) continue;
            nlohmann::json value;
            std::string reason;
            if (ReadField(*p, field, value, &reason)) return QueryResult::Of(WalkValue::FromJson(value));
            return QueryResult::Fail(reason.empty() ? "no field \"" + std::string(field) + "\" on PlaySpace" : reason);
        }
        return QueryResult::Fail("no play space named \"" + std::string(name) + "\"");
    });
    // The debug menu's solve-door button: every lock of the current door reports solved.
    WalkActions::Register("door.force-solve", [] {
        PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
        if (!current) return std::string("no current play space");
        PuzzleManagerDoor* door = current->doorPuzzleManagerInstance.get();
        if (!door) return "play space \"" + current->sceneObject()->name + "\" has no door yet";
        for (PuzzleSolverDoor* lock : door->GetComponentsInChildren<PuzzleSolverDoor>(true)) lock->ForceSolve();
        return std::string();
    });
    // The debug menu's next-play-space button.
    WalkActions::Register("playspace.next", [] {
        PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
        if (!current) return std::string("no current play space");
        if (!current->GetNextPlaySpace() || !current->GetTeleporterOutgoing())
            return "play space \"" + current->sceneObject()->name + "\" has no next play space and portal";
        PlaySpace::GotoNextPlaySpace();
        return std::string();
    });
    return true;
}();

} // namespace

// ---- lifecycle ---------------------------------------------------------------------------

void PlaySpace::Awake()
{
    const GameConfigurationPuzzle* record = GameConfiguration::GetPlaySpacePuzzleConfiguration(this);
    if (!record) return;
    gameConfigurationPuzzle = *record;
    logicalPuzzleManagerTemplate = record->puzzleManagerLogicalTemplate;
    doorPuzzleManagerTemplate = record->puzzleManagerDoorTemplate;
    transform().Rotate(Vector3::up, record->playSpaceRotateY, Space::Self);
    renderSettingsEnter = record->renderSettingsEnter;
    renderSettingsPuzzleSolved = record->renderSettingsPuzzleSolved;
    timeBeforePuzzleSpawnDoorsOnly = record->timeBeforePuzzleSpawn;
}

void PlaySpace::Start()
{
    UpdateTeleporter(false);
    UpdateDoorFrame(false);
    UpdateDoorPuzzle(false);
    ReplaceNone(platformGlowSound, "perspective_platform_glow_loop");
    ReplaceNone(doorParticlesSound, "door_appear_particles");
    ReplaceNone(doorDissolveSound, "door_appear_fx");
}

void PlaySpace::OnDestroy()
{
    if (currentPlaySpace.get() == this) currentPlaySpace = nullptr;
}

// ---- entering and leaving ----------------------------------------------------------------

void PlaySpace::ChooseDialogueSetups()
{
    const bool useNonAR = overrideDialogueNonAR && Configuration::GetCameraControlMode() != Mode::MOBILE_AR;
    dialogueMain = useNonAR ? overrideDialogueNonAR : dialogue;
    worldDialogueSetup = dialogueMain ? dialogueMain->worldAudioSetup : Ref<WorldDialogueSetup>();
    dialogueLogicalPuzzle = overrideDialogueLogicalPuzzle ? overrideDialogueLogicalPuzzle : dialogueMain;
    dialogueDoorPuzzle = overrideDialogueDoorPuzzle ? overrideDialogueDoorPuzzle : dialogueMain;
}

void PlaySpace::PlayerEnter()
{
    ChooseDialogueSetups();
    currentPlaySpace = this;
    // A second visit plays the door phase again: a stale "solved" from the first would end it
    // before it began and let the player leave through a door that is not open yet.
    allDoorPuzzlesSolved = false;
    playDoorPuzzleSolvedDialogue = false;
    StopProgression();
    progression_ = StartRoutine(PuzzleProgression());
    ApplyRenderSettingsEnter();
    onPlayerEnter.Invoke();
    if (Events* events = Events::GetInstance()) events->playerEnterPlaySpace.Invoke(this);
    // Ambience and music start through the world's audio manager, which is not part of the
    // game yet: the play space names them (ambiencePlaylist/Id, musicPlaylist/Id) for it.
}

void PlaySpace::StopProgression()
{
    StopRoutine(progression_);
    StopRoutine(watcher_);
    StopRoutine(doorInstantiation_);
    progression_ = watcher_ = doorInstantiation_ = {};
}

void PlaySpace::PlayerExit()
{
    if (currentPlaySpace.get() == this) currentPlaySpace = nullptr;
    // Nothing of this visit may run on: a late step would apply its mood over the next play
    // space, queue lines after the queue was cleared or poll a manager that is gone. Spawn
    // dissolves are left to finish, so no copied material or inactive part stays behind.
    StopProgression();
    phase = PHASE::DORMANT;
    RemoveLogicalPuzzle();
    onPlayerExit.Invoke();
    ReplaceNone(playSpaceExitSound, "door_transition_through");
    AudioService::PlaySound(playSpaceExitSound, 1.0f);
    AudioService::FadeSoundGroupToVolume(platformGlowSound, 0.0f, 1.0f, true);
}

void PlaySpace::CanBeSeenThroughTeleporter()
{
    if (renderSettingsEnterApplyWhenSeen) ApplyRenderSettingsEnter();
    if (canViewLogicalPuzzleThroughDoor) InstantiateLogicalPuzzle();
    if (Events* events = Events::GetInstance()) events->playSpaceBecameVisible.Invoke(this);
}

// ---- the portal, the door frame and the door puzzle ---------------------------------------

Teleporter* PlaySpace::GetTeleporterOutgoing() const { return doorTeleporterOutgoing.get(); }

void PlaySpace::SetTeleporterOutgoing(Teleporter* teleporter) { doorTeleporterOutgoing = teleporter; }

WorldDialogueSetup* PlaySpace::GetWorldDialogueSetup() const { return worldDialogueSetup.get(); }

Teleporter* PlaySpace::GetTeleporterIncoming() const
{
    return doorTeleporterIncoming ? doorTeleporterIncoming.get() : doorTeleporterOutgoing.get();
}

void PlaySpace::UpdateTeleporter(bool isEnabled)
{
    Teleporter* portal = doorTeleporterOutgoing.get();
    if (!portal) return;
    if (linkMode == LINK_MODE::BOTH_SIDES_TO_NEXT) {
        portal->SetForwardDestinationEnabled(isEnabled);
        portal->SetBackDestinationEnabled(isEnabled);
    } else if (linkMode == LINK_MODE::CHAINED) {
        portal->SetForwardDestinationEnabled(isEnabled);
    }
    if (isEnabled)
        if (Events* events = Events::GetInstance()) events->doorTeleporterBecameVisible.Invoke();
}

void PlaySpace::UpdateDoorFrame(bool isEnabled)
{
    if (SceneObject* frame = doorFrame.get()) {
        frame->SetActive(isEnabled);
        frame->transform().SetLocalScale(Configuration::GetTeleporterScale());
    }
    if (isEnabled)
        if (Events* events = Events::GetInstance()) events->doorPuzzleBecameVisible.Invoke(doorPuzzleManagerInstance.get());
}

void PlaySpace::UpdateDoorPuzzle(bool isEnabled)
{
    PuzzleManagerDoor* door = doorPuzzleManagerInstance.get();
    if (!door) return;
    door->sceneObject()->SetActive(isEnabled);
    door->SetDoorScale(Configuration::GetTeleporterScale());
}

bool PlaySpace::IsDoorFrameActive() const
{
    const SceneObject* frame = doorFrame.get();
    return frame && frame->activeSelf();
}

Transform& PlaySpace::GetTransformForPreviousDoorPuzzle() const
{
    if (Teleporter* portal = doorTeleporterOutgoing.get()) return portal->transform();
    if (Transform* parent = doorPuzzleManagerParent.get()) return *parent;
    return transform();
}

// ---- the logical puzzles -----------------------------------------------------------------

template <class Manager>
Manager* PlaySpace::InstantiateGroup(const Ref<ObjectTemplate>& group, Transform& parent, const char* field, const char* managerType)
{
    SceneObject* root = Instantiate(group, &parent);
    if (!root) return nullptr;
    root->transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    root->transform().SetLocalScale(Vector3::one);
    Manager* manager = root->GetComponent<Manager>();
    if (!manager) {
        Log::Warning("PlaySpace \"", sceneObject()->name, "\": ", field, " has no ", managerType, " at its root");
        Destroy(root);
    }
    return manager;
}

void PlaySpace::InstantiateLogicalPuzzle()
{
    if (!logicalPuzzleManagerTemplate || !logicalPuzzleManagerParent || logicalPuzzleManagerInstance) return;
    logicalPuzzleManagerInstance = InstantiateGroup<PuzzleManagerLogical>(logicalPuzzleManagerTemplate, *logicalPuzzleManagerParent,
                                                                          "logicalPuzzleManagerTemplate", "PuzzleManagerLogical");
}

void PlaySpace::RemoveLogicalPuzzle()
{
    if (PuzzleManagerLogical* logical = logicalPuzzleManagerInstance.get()) Destroy(logical->sceneObject());
    logicalPuzzleManagerInstance = nullptr;
}

void PlaySpace::ApplyRenderSettingsEnter()
{
    // The world's mood controller blends to renderSettingsEnter when it joins the game; until
    // then the scene's own render settings stand. DontChange asks for nothing either way.
}

void PlaySpace::PlayCustomDialogueLine(const std::string& customIdentifier)
{
    if (!dialogueMain) return;
    const auto& custom = dialogueMain->custom;
    const auto it = std::find_if(custom.begin(), custom.end(), [&](const DialogueLine& l) { return l.customIdentifier == customIdentifier; });
    if (it != custom.end()) DialogueSpeaker::EnqueueLine(*it);
}

// ---- queries -----------------------------------------------------------------------------

bool PlaySpace::CanPlaySpaceBeReachedFromHere(const PlaySpace* playSpace) const
{
    std::unordered_set<const PlaySpace*> seen;
    for (const PlaySpace* p = this; p; p = p->nextPlaySpace.get()) {
        if (p == playSpace) return true;
        if (!seen.insert(p).second) return false; // the chain came back on itself
    }
    return false;
}

std::string PlaySpace::GetDoorPuzzleDisplayName() const
{
    if (const ObjectTemplate* t = doorPuzzleManagerTemplate.get()) return t->name;
    if (const PuzzleManagerDoor* door = doorPuzzleManagerInstance.get()) return door->sceneObject()->name;
    return {};
}

std::string PlaySpace::GetAnalyticsWorldName() const
{
    const std::string scene = Scene{sceneObject()->sceneHandle()}.name();
    if (!gameConfigurationPuzzle) return scene;
    return std::to_string(gameConfigurationPuzzle->worldIndexAnalytics) + "_" + scene;
}

std::string PlaySpace::GetAnalyticsPuzzleName() const
{
    std::string prefix = gameConfigurationPuzzle ? std::to_string(gameConfigurationPuzzle->puzzleIndex) + "_" : std::string();
    if (const ObjectTemplate* t = doorPuzzleManagerTemplate.get()) return prefix + t->name;
    return prefix + sceneObject()->name;
}

Vector3 PlaySpace::DoorSpawnPoint() const
{
    return transform().position() + Vector3::up * (1.1f * Configuration::GetTeleporterScale().y);
}

// ---- static operations -------------------------------------------------------------------

void PlaySpace::GotoNextPlaySpace()
{
    PlaySpace* current = currentPlaySpace.get();
    if (!current || !current->doorTeleporterOutgoing || !current->nextPlaySpace) return;
    DialogueSpeaker::RemoveAllLinesInQueue(true);
    // The companion's queue of move destinations is cleared here once the companion exists.
    // The progression stops; a spawn dissolve under way finishes, as when the player leaves,
    // so no part stays invisible on copied materials.
    current->StopProgression();
    if (!current->allDoorPuzzlesSolved) current->UpdateTeleporter(true);
    current->doorTeleporterOutgoing->ForceTeleportForward();
}

void PlaySpace::PrepareForForcedLevelChange()
{
    PlaySpace* current = currentPlaySpace.get();
    if (current && !current->transform().parent())
        SceneManager::MoveObjectToScene(current->sceneObject(), SceneManager::GetActiveScene());
}

// ---- the progression ---------------------------------------------------------------------

bool PlaySpace::EnterLinesSpoken() const
{
    return !dialogueMain || DialogueSpeaker::HaveAllLinesBeenSpoken(dialogueMain->enter);
}

float PlaySpace::SpawnDelay() const
{
    return Configuration::GetDemoType() == Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY ? timeBeforePuzzleSpawnDoorsOnly
                                                                                         : timeBeforePuzzleSpawn;
}

void PlaySpace::LogicalSpawnDone(const PuzzleManagerLogical* spawned)
{
    // The player may have left while the puzzles dissolved in: that group is gone then (a
    // later visit has its own), and its explanation belongs to a visit that is over.
    PuzzleManagerLogical* logical = logicalPuzzleManagerInstance.get();
    if (logical != spawned || currentPlaySpace.get() != this) return;
    logicalPuzzleFinishedSpawning = true;
    if (logical) logical->PuzzleSpawnAnimationDone();
    if (dialogueLogicalPuzzle) DialogueSpeaker::EnqueueLines(dialogueLogicalPuzzle->logicalPuzzleExplanation);
}

void PlaySpace::DoorSpawnDone()
{
    doorPuzzleFinishedSpawning = true;
    if (PuzzleManagerDoor* door = doorPuzzleManagerInstance.get()) door->PuzzleSpawnAnimationDone();
    if (currentPlaySpace.get() == this && dialogueDoorPuzzle) DialogueSpeaker::EnqueueLines(dialogueDoorPuzzle->doorPuzzleExplanation);
}

Routine PlaySpace::EnterDialogueWatcher()
{
    if (dialogueMain) co_await WaitUntil([this] { return EnterLinesSpoken(); });
    onEnterDialogueDone.Invoke();
}

Routine PlaySpace::PuzzleProgression()
{
    phase = PHASE::GREETING;
    // Begin: analytics' puzzle-begin report goes here once the analytics service joins.
    if (gameConfigurationPuzzle) GameConfiguration::SetActivePuzzleIndex(gameConfigurationPuzzle->puzzleIndex);
    if (dialogueMain) DialogueSpeaker::EnqueueLines(dialogueMain->enter);
    watcher_ = StartRoutine(EnterDialogueWatcher());
    if (!canViewLogicalPuzzleThroughDoor && dialogueMain) co_await WaitUntil([this] { return EnterLinesSpoken(); });
    InstantiateLogicalPuzzle();
    PuzzleManagerLogical* logical = logicalPuzzleManagerInstance.get();
    if (!logical || canViewLogicalPuzzleThroughDoor) {
        LogicalSpawnDone(logical);
    } else {
        StartRoutine(DissolveIn({Ref<SceneObject>(logical->sceneObject())}, SpawnDelay(), logical));
    }
    if (logical) {
        logical->Initialize();
        allLogicalPuzzlesSolved = logical->CalculateAllPuzzlesSolved();
    } else {
        allLogicalPuzzlesSolved = true;
    }
    phase = PHASE::LOGICAL_PUZZLES;
    // The player may just have come through the portal they arrive by: wait until they are
    // out of it, so nothing appears around them while they are still crossing.
    co_await NextFrame();
    while (true) {
        Teleporter* incoming = GetTeleporterIncoming();
        if (!incoming || !incoming->WaitingForPlayerExit()) break;
        co_await NextFrame();
    }
    RestartReactions();
    while (!allLogicalPuzzlesSolved) {
        PuzzleManagerLogical* manager = logicalPuzzleManagerInstance.get();
        if (!manager) break; // removed under a live routine: nothing left to watch
        allLogicalPuzzlesSolved = manager->CalculateAllPuzzlesSolved();
        ApplyReactionRules(manager, false);
        if (allLogicalPuzzlesSolved) break;
        co_await NextFrame();
    }
    if (canViewLogicalPuzzleThroughDoor && dialogueMain) co_await WaitUntil([this] { return EnterLinesSpoken(); });
    // The mood controller's change to renderSettingsPuzzleSolved is asked for here once it exists.
    RemoveReactionLines(true);
    if (dialogueLogicalPuzzle) {
        DialogueSpeaker::EnqueueLines(dialogueLogicalPuzzle->logicalPuzzleSolved);
        co_await WaitUntil([this] {
            return !dialogueLogicalPuzzle || DialogueSpeaker::HaveAllLinesBeenSpoken(dialogueLogicalPuzzle->logicalPuzzleSolved);
        });
    }
    phase = PHASE::DOOR_PLACEMENT;
    doorInstantiation_ = StartRoutine(DoorPuzzleInstantiation());
    co_await doorInstantiation_;
    doorInstantiation_ = {};
    // The portal-path beam fades in here once the play space's presentation exists.
    UpdateDoorFrame(static_cast<bool>(doorPuzzleManagerInstance));
    UpdateDoorPuzzle(true);
    Transform* doorParent = doorPuzzleManagerParent.get();
    if (!doorParent) {
        phase = PHASE::DONE;
        co_return;
    }
    PuzzleManagerDoor* found = doorParent->sceneObject()->GetComponentInChildren<PuzzleManagerDoor>(true);
    if (found) {
        std::vector<Ref<SceneObject>> parts;
        Transform& root = found->transform();
        for (size_t i = 0; i < root.childCount(); ++i) {
            SceneObject* child = root.GetChild(i)->sceneObject();
            const bool seenThroughDoor = std::any_of(found->visibleThroughDoor.begin(), found->visibleThroughDoor.end(),
                                                     [child](const Ref<SceneObject>& o) { return o.get() == child; });
            if (!seenThroughDoor) parts.emplace_back(child);
        }
        if (doorFrame) parts.push_back(doorFrame);
        StartRoutine(DissolveIn(std::move(parts), SpawnDelay(), nullptr));
    } else {
        DoorSpawnDone();
    }
    PuzzleManagerDoor* door = doorPuzzleManagerInstance.get();
    if (doorSpawnParticles && door) {
        Instantiate(doorSpawnParticles, &transform());
        AudioService::PlaySound3DAtPosition(doorParticlesSound, transform().position());
    }
    if (door) {
        door->Initialize();
        PlaySpace* next = nextPlaySpace.get();
        door->SetNextDoorPuzzleParent(&(next ? next : this)->GetTransformForPreviousDoorPuzzle());
        playDoorPuzzleSolvedDialogue = door->CalculateShouldPlayDoorSolvedDialouge();
        allDoorPuzzlesSolved = door->GetAllPuzzlesSolved();
    } else {
        playDoorPuzzleSolvedDialogue = allDoorPuzzlesSolved = true;
    }
    phase = PHASE::DOOR_PUZZLE;
    co_await NextFrame();
    RestartReactions();
    while (!playDoorPuzzleSolvedDialogue) {
        PuzzleManagerDoor* manager = doorPuzzleManagerInstance.get();
        if (!manager) break;
        playDoorPuzzleSolvedDialogue = manager->CalculateShouldPlayDoorSolvedDialouge();
        ApplyReactionRules(manager, true);
        if (playDoorPuzzleSolvedDialogue) break;
        co_await NextFrame();
    }
    RemoveReactionLines(false);
    if (dialogueDoorPuzzle) DialogueSpeaker::EnqueueLines(dialogueDoorPuzzle->doorPuzzleSolved);
    while (!allDoorPuzzlesSolved) {
        co_await NextFrame();
        PuzzleManagerDoor* manager = doorPuzzleManagerInstance.get();
        allDoorPuzzlesSolved = !manager || manager->CalculateAllPuzzlesSolved();
    }
    // Analytics' puzzle-solved report goes here once the analytics service joins.
    if (PlaySpace* next = nextPlaySpace.get()) next->CanBeSeenThroughTeleporter();
    UpdateTeleporter(true);
    phase = PHASE::DONE;
}

void PlaySpace::RestartReactions()
{
    const float now = Time::timeSinceLevelLoad;
    reactions = {now, now, now, 0.0f};
}

void PlaySpace::RemoveReactionLines(bool logicalPhase)
{
    if (const WorldDialogueSetup* world = worldDialogueSetup.get()) {
        DialogueSpeaker::RemoveLinesIfInQueue(world->playerDoingGood, false);
        DialogueSpeaker::RemoveLinesIfInQueue(world->playerShouldTryAgain, true);
    }
    const Ref<PlaySpaceDialogueSetup>& setup = logicalPhase ? dialogueLogicalPuzzle : dialogueDoorPuzzle;
    if (const PlaySpaceDialogueSetup* s = setup.get()) {
        DialogueSpeaker::RemoveLinesIfInQueue(logicalPhase ? s->logicalPuzzleExplanation : s->doorPuzzleExplanation, true);
        DialogueSpeaker::RemoveLinesIfInQueue(logicalPhase ? s->logicalPuzzleHint : s->doorPuzzleHint, true);
    }
}

void PlaySpace::EnqueueCompanionLine(const std::vector<DialogueLine>& lines)
{
    // The companion picks one of these by its personality and queues it; the lists are only
    // played while a companion exists, so until it joins the game nothing is queued here.
    (void)lines;
}

void PlaySpace::ApplyReactionRules(PuzzleManagerBase* manager, bool doorPhase)
{
    if (!manager) return;
    const float now = Time::timeSinceLevelLoad;
    const float quiet = DialogueSpeaker::AmountSecondsQuiet();
    const float completion = manager->GetCompletionPercentage();
    const WorldDialogueSetup* world = worldDialogueSetup.get();
    ReactionTimers& r = reactions;

    // Retry suggestion: the player undid what they had.
    if (completion == 0.0f && r.rememberedProgress > 0.0f && world) {
        if (now - r.lastRetrySuggestion > puzzleRetrySuggestionInterval && quiet > puzzleRetrySuggestionQuietTime) {
            r.lastRetrySuggestion = now;
            if (world->playerShouldTryAgain.size() >= 2 && manager->playRetrySuggestionDialogue)
                EnqueueCompanionLine(world->playerShouldTryAgain);
        }
    }
    // Progress.
    const bool progressCounts = doorPhase ? !playDoorPuzzleSolvedDialogue : completion < 1.0f;
    if (completion > r.rememberedProgress && progressCounts) {
        if (puzzleHintMode == HINT_MODE::DEFAULT) r.lastHint = now;
        if (world && now - r.lastPositiveFeedback > puzzlePositiveFeedbackInterval && quiet > puzzlePositiveFeedbackQuietTime) {
            r.lastPositiveFeedback = now;
            if (world->playerDoingGood.size() >= 2 && manager->playPositiveFeedbackDialogue) EnqueueCompanionLine(world->playerDoingGood);
        }
    }
    r.rememberedProgress = completion;
    // Hint.
    const Ref<PlaySpaceDialogueSetup>& setup = doorPhase ? dialogueDoorPuzzle : dialogueLogicalPuzzle;
    if (setup && now - r.lastHint > puzzleHintInterval && (quiet > puzzleHintQuietTime || puzzleHintMode == HINT_MODE::HIGH_PRIORITY)) {
        r.lastHint = now;
        const std::vector<DialogueLine>& hints = doorPhase ? setup->doorPuzzleHint : setup->logicalPuzzleHint;
        int& next = doorPhase ? nextDoorPuzzleHint : nextLogicalPuzzleHint;
        if (!hints.empty()) {
            // The index is kept across visits while the list may change (the main setup is
            // chosen again by control mode), so it is taken within the list when used.
            const int count = static_cast<int>(hints.size());
            const int index = ((next % count) + count) % count;
            DialogueSpeaker::EnqueueLine(hints[static_cast<size_t>(index)]);
            next = (index + 1) % count;
        }
    }
}

Routine PlaySpace::DoorPuzzleInstantiation()
{
    if (!doorPuzzleManagerTemplate || !doorPuzzleManagerParent || doorPuzzleManagerInstance) co_return;
    timeLastPleaseStandBack = Time::timeSinceLevelLoad;
    while (!ARFloorScanning::IsPointClearlyInCameraView(DoorSpawnPoint())) {
        const WorldDialogueSetup* world = worldDialogueSetup.get();
        const float now = Time::timeSinceLevelLoad;
        if (world && now - timeLastPleaseStandBack > pleaseStandBackInterval &&
            DialogueSpeaker::AmountSecondsQuiet() > pleaseStandBackQuietTime) {
            timeLastPleaseStandBack = now;
            if (world->playerShouldStepAway.size() >= 2) EnqueueCompanionLine(world->playerShouldStepAway);
        }
        co_await NextFrame();
    }
    DialogueSpeaker::RemoveAllLinesInQueue(true);
    co_await EndOfFrame();
    if (Transform* parent = doorPuzzleManagerParent.get())
        doorPuzzleManagerInstance =
            InstantiateGroup<PuzzleManagerDoor>(doorPuzzleManagerTemplate, *parent, "doorPuzzleManagerTemplate", "PuzzleManagerDoor");
}

// ---- the spawn dissolve ------------------------------------------------------------------

Routine PlaySpace::DissolveIn(std::vector<Ref<SceneObject>> objects, float delay, Ref<PuzzleManagerLogical> logical)
{
    // Which group this dissolve brings in: the logical one it was started for, or the door.
    const bool door = !logical;
    struct Animated {
        Ref<Renderer> renderer;
        std::vector<Ref<Material>> own;
    };
    std::vector<Ref<PhysicsObject>> untouchable;
    std::vector<Animated> animated;
    std::vector<Ref<Renderer>> hidden;
    std::vector<std::unique_ptr<Material>> copies;
    std::vector<std::pair<const Material*, Material*>> copyOf;
    Shader* shader = Shader::Find(dissolveShader);
    Texture* noise = TextureLibrary::Get(dissolveTexture, "PlaySpace dissolveTexture");
    const auto& keepOut = Constants::MATERIALS_DONT_DISOLVE;

    for (const Ref<SceneObject>& o : objects) {
        SceneObject* object = o.get();
        if (!object) continue;
        for (PhysicsObject* p : object->GetComponentsInChildren<PhysicsObject>(true)) {
            p->inactive = true;
            untouchable.emplace_back(p);
        }
        for (Renderer* r : object->GetComponentsInChildren<Renderer>(false)) {
            if (!r->enabled()) continue;
            const Material* first = r->sharedMaterial();
            // Text cannot dissolve (its glyph quads would show as boxes) and keeps its own
            // material with the font atlas: it waits, hidden, like the kept-out materials.
            const bool text = r->GetComponent<TextMesh>() != nullptr;
            const bool left = text || (first && std::any_of(keepOut.begin(), keepOut.end(), [first](const std::string& prefix) {
                                           return first->name.rfind(prefix, 0) == 0;
                                       }));
            if (left) {
                r->SetEnabled(false);
                hidden.emplace_back(r);
                continue;
            }
            std::vector<Material*> replaced;
            for (const Ref<Material>& m : r->sharedMaterials) {
                const Material* original = m.get();
                auto it = std::find_if(copyOf.begin(), copyOf.end(), [original](const auto& p) { return p.first == original; });
                if (it == copyOf.end()) {
                    std::unique_ptr<Material> copy = original ? original->Clone() : std::make_unique<Material>(shader);
                    if (shader) copy->SetShader(shader);
                    if (noise) copy->SetTexture("_dissolveTexture", noise);
                    copy->SetFloat("_interactionDissolveAmount", 1.0f);
                    copyOf.emplace_back(original, copy.get());
                    copies.push_back(std::move(copy));
                    it = copyOf.end() - 1;
                }
                replaced.push_back(it->second);
            }
            animated.push_back({Ref<Renderer>(r), r->sharedMaterials});
            r->SetSharedMaterials(replaced);
        }
    }

    co_await Seconds(delay);
    puzzleAnimateInBegins.Invoke(kDissolveSeconds);
    AudioService::PlaySound3DAtPosition(doorDissolveSound, transform().position());
    for (float timer = 0.0f;;) {
        timer += Time::deltaTime;
        const float amount = 1.0f - std::min(timer / kDissolveSeconds, 1.0f);
        for (auto& copy : copies) copy->SetFloat("_interactionDissolveAmount", amount);
        if (timer >= kDissolveSeconds) break;
        co_await NextFrame();
    }
    for (Animated& a : animated)
        if (Renderer* r = a.renderer.get()) r->sharedMaterials = a.own;
    for (const Ref<Renderer>& h : hidden)
        if (Renderer* r = h.get()) r->SetEnabled(true);
    for (const Ref<PhysicsObject>& p : untouchable)
        if (PhysicsObject* object = p.get()) object->inactive = false;
    if (door) DoorSpawnDone();
    else LogicalSpawnDone(logical.get());
}
