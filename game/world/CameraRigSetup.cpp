#include "game/world/CameraRigSetup.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/query/WalkActions.h"
#include "engine/query/WalkQueries.h"
#include "engine/scene/SceneManager.h"
#include "game/companion/DialogueSpeaker.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"
#include "game/core/GameConfiguration.h"
#include "game/player/PhysicsObjectInteraction.h"
#include "game/player/PlayerAvatar.h"
#include "game/scanning/ARFloorScanning.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"
#include "game/player/PlayerMoveAndLookController.h"
#include "game/ui/IngameUI.h"
#include "game/world/SpawnItem.h"

using namespace engine;
using Mode = Configuration::CAMERA_CONTROL_MODE;

ENGINE_FIELDS(CameraRigSetup, engine::Component, defaultScanningArea, defaultLevelTransitionArea, anchorInstanceName)
ENGINE_STATE(CameraRigSetup, skipScanningArea, scanningArea, spawnArea, cameraRigManager, anchorFound, anchorObject, changingWorld)

namespace {

const bool kQueries = [] {
    WalkQueries::Register("rig.count", [](std::string_view, std::string_view) {
        return QueryResult::Of(WalkValue::Number(static_cast<double>(FindObjectsOfType<CameraRigSetup>(true).size())));
    });
    // The debug menu's world buttons: straight to the spawn area of the next or previous world.
    const auto worldButton = [](void (CameraRigSetup::*change)(bool)) {
        return [change] {
            CameraRigSetup* rig = CameraRigSetup::GetInstance();
            if (!rig) return std::string("no camera rig");
            (rig->*change)(true);
            return std::string();
        };
    };
    WalkActions::Register("rig.next-world", worldButton(&CameraRigSetup::GotoNextWorld));
    WalkActions::Register("rig.prev-world", worldButton(&CameraRigSetup::GotoPrevWorld));
    return true;
}();

void InitializeEvents(CameraRigSetup& rig)
{
    if (Events* events = rig.GetComponent<Events>()) events->Initialize();
    else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no Events on the rig's root; nothing hears the game's events");
}

void InitializePlayerController(CameraRigSetup& rig)
{
    if (auto* controller = rig.GetComponentInChildren<PlayerMoveAndLookController>(true)) controller->Initialize();
    else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no PlayerMoveAndLookController in the rig; the camera does not move");
}

void InitializeIngameUI(CameraRigSetup& rig)
{
    if (IngameUI* ui = rig.GetComponentInChildren<IngameUI>(true)) ui->Initialize();
    else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no IngameUI in the rig; zoomed-in views have no back button");
}

void InitializeRigManager(CameraRigSetup& rig)
{
    rig.cameraRigManager = rig.GetComponent<CameraRigManager>();
    if (CameraRigManager* manager = rig.cameraRigManager.get()) manager->Initialize();
    else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no CameraRigManager on the rig's root");
}

void PlaceAtScanningArea(CameraRigSetup& rig)
{
    if (rig.skipScanningArea || Configuration::GetCameraControlMode() == Mode::MOBILE_AR) return;
    CameraRigManager* manager = rig.cameraRigManager.get();
    PlaySpace* area = rig.scanningArea.get();
    if (manager && area) manager->SetPositionAndRotation(area->GetStartTransform());
}

void InitializeDialogueSpeaker(CameraRigSetup& rig)
{
    if (DialogueSpeaker* speaker = rig.GetComponentInChildren<DialogueSpeaker>(true)) speaker->Initialize();
    else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no DialogueSpeaker in the rig; no line will be spoken");
}

void InitializePhysicsObjectInteraction(CameraRigSetup& rig)
{
    if (auto* interaction = rig.GetComponentInChildren<PhysicsObjectInteraction>(true)) {
        interaction->Initialize();
        // The controller started before it and offers it every tap from now on.
        if (auto* controller = rig.GetComponentInChildren<PlayerMoveAndLookController>(true))
            controller->physicsObjectInteraction = interaction;
    } else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no PhysicsObjectInteraction in the rig; nothing can be picked up");
}

void InitializePlayerAvatar(CameraRigSetup& rig)
{
    if (auto* avatar = rig.GetComponentInChildren<PlayerAvatar>(true)) avatar->Initialize();
    else Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no PlayerAvatar in the rig; no pressure plate sees the player");
}

void InitializeFloorScanning(CameraRigSetup& rig)
{
    ARFloorScanning* scanning = rig.GetComponentInChildren<ARFloorScanning>(true);
    if (!scanning) {
        Log::Warning("CameraRigSetup on \"", rig.sceneObject()->name, "\": no ARFloorScanning in the rig; the first play space is never placed");
        return;
    }
    scanning->Initialize(rig.scanningArea.get(), rig.spawnArea.get(), rig.skipScanningArea);
}

} // namespace

const std::vector<CameraRigSetup::InitializationStep>& CameraRigSetup::InitializationOrder()
{
    // The order is part of the design: each step may use what the steps before it set up.
    static const std::vector<InitializationStep> order = {
        {"Events", &InitializeEvents},
        {"PlayerMoveAndLookController", &InitializePlayerController},
        {"CameraRigManager", &InitializeRigManager},
        {"placement at the scanning area", &PlaceAtScanningArea},
        {"DialogueSpeaker", &InitializeDialogueSpeaker},
        {"DebugMenu", nullptr},
        {"IngameUI", &InitializeIngameUI},
        {"PhysicsObjectInteraction", &InitializePhysicsObjectInteraction},
        {"PlayerAvatar", &InitializePlayerAvatar},
        {"ARFloorScanning", &InitializeFloorScanning},
    };
    return order;
}

PlaySpace* CameraRigSetup::PlaySpaceForSavedIndex(int puzzleIndex)
{
    if (puzzleIndex <= 0) return nullptr;
    for (PlaySpace* p : FindObjectsOfType<PlaySpace>(true))
        if (GameConfigurationWorld::PlaySpaceIndex(p->sceneObject()->name) == puzzleIndex) return p;
    return nullptr;
}

void CameraRigSetup::Initialize(PlaySpace* scanning, PlaySpace* spawn, bool skip)
{
    skipScanningArea = skip;
    scanningArea = scanning ? scanning : defaultScanningArea.get();
    spawnArea = spawn;
    if (PlaySpace* saved = PlaySpaceForSavedIndex(GameConfiguration::GetActivePuzzleIndex())) spawnArea = saved;
    instance = this;
    for (PlaySpace* keep : {defaultScanningArea.get(), defaultLevelTransitionArea.get()}) {
        if (!keep) continue;
        keep->transform().SetParent(nullptr, true);
        DontDestroyOnLoad(keep->sceneObject());
    }
    DontDestroyOnLoad(sceneObject());
    for (const InitializationStep& step : InitializationOrder())
        if (step.initialize) step.initialize(*this);
}

void CameraRigSetup::PrepareForChangeWorld(PlaySpace* scanning, PlaySpace* spawn)
{
    scanningArea = scanning ? scanning : defaultScanningArea.get();
    spawnArea = spawn;
}

void CameraRigSetup::PlaceRigAt(PlaySpace& playSpace)
{
    if (CameraRigManager* manager = cameraRigManager.get()) manager->SetPositionAndRotation(playSpace.GetStartTransform());
}

void CameraRigSetup::LateUpdate()
{
    if (anchorFound) return;
    if (anchorInstanceName.empty()) {
        if (!anchorReported_) Log::Warning("CameraRigSetup on \"", sceneObject()->name, "\": anchorInstanceName is empty; the player is never placed");
        anchorReported_ = true;
        return;
    }
    SceneObject* anchor = Find(anchorInstanceName);
    if (!anchor) return;
    anchorFound = true;
    anchorObject = anchor;
    if (Configuration::GetCameraControlMode() == Mode::MOBILE_AR) {
        DontDestroyOnLoad(anchor);
        if (CameraRigManager* manager = cameraRigManager.get())
            manager->SetARAnchorPosition(anchor->transform().position(), anchor->transform().rotation());
    }
    const SpawnItem* item = anchor->GetComponent<SpawnItem>();
    PlaySpace* start = item ? item->initialPlaySpace.get() : nullptr;
    if (!start) {
        Log::Warning("CameraRigSetup: the anchor \"", anchorInstanceName, "\" names no play space to start in (",
                     item ? "SpawnItem.initialPlaySpace is none" : "it has no SpawnItem", ")");
        return;
    }
    PlaceRigAt(*start);
    start->PlayerEnter();
}

void CameraRigSetup::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

int CameraRigSetup::NextWorldIndex(int activeIndex) { return activeIndex >= kLastWorldBuildIndex ? kFirstWorldBuildIndex : activeIndex + 1; }

int CameraRigSetup::PrevWorldIndex(int activeIndex) { return activeIndex > 0 ? activeIndex - 1 : -1; }

void CameraRigSetup::GotoNextWorld(bool directToSpawnArea)
{
    GotoWorld(NextWorldIndex(SceneManager::GetActiveScene().buildIndex()), directToSpawnArea);
}

void CameraRigSetup::GotoPrevWorld(bool directToSpawnArea)
{
    const int target = PrevWorldIndex(SceneManager::GetActiveScene().buildIndex());
    if (target >= 0) GotoWorld(target, directToSpawnArea);
}

void CameraRigSetup::GotoWorld(int sceneIndex, bool directToSpawnArea)
{
    if (changingWorld) {
        Log::Warning("CameraRigSetup: a world change is already under way; the change to build index ", sceneIndex, " is ignored");
        return;
    }
    if (sceneIndex < 0 || sceneIndex >= SceneManager::sceneCountInBuildSettings()) {
        Log::Warning("CameraRigSetup: build index ", sceneIndex, " is not in the build; no world change");
        return;
    }
    if (sceneIndex == kMainMenuBuildIndex) {
        // The menu has no rig loader: hand the rig to the scene that is replaced, as a reset does.
        PrepareForReset();
        SceneManager::LoadScene(kMainMenuBuildIndex);
        return;
    }
    changingWorld = true;
    StartRoutine(ChangeWorld(sceneIndex, directToSpawnArea));
}

Routine CameraRigSetup::ChangeWorld(int sceneIndex, bool directToSpawnArea)
{
    LeaveWorld();
    if (directToSpawnArea)
        if (PlaySpace* waiting = defaultLevelTransitionArea.get()) PlaceRigAt(*waiting);
    co_await NextFrame();
    if (SceneManager::sceneCount() == 1) {
        AsyncOperation load = SceneManager::LoadSceneAsync(kLevelTransitionScene, LoadSceneMode::Additive);
        co_await WaitUntil([load] { return load.isDone(); });
    }
    {
        AsyncOperation unload = SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene());
        co_await WaitUntil([unload] { return unload.isDone(); });
    }
    {
        AsyncOperation load = SceneManager::LoadSceneAsync(sceneIndex, LoadSceneMode::Single);
        co_await WaitUntil([load] { return load.isDone(); });
    }
    changingWorld = false;
    PlaySpace* spawn = spawnArea.get();
    if (!spawn) {
        Log::Warning("CameraRigSetup: the world at build index ", sceneIndex, " named no spawn area; the player stays where the rig is");
    } else if (directToSpawnArea) {
        PlaceRigAt(*spawn);
        spawn->PlayerEnter();
    } else {
        spawn->ApplyRenderSettingsEnter();
        newWorldLoaded.Invoke(spawn);
    }
    if (Events* events = Events::GetInstance()) events->enteredNewWorld.Invoke();
}

void CameraRigSetup::EnterWorld(PlaySpace* initialPlaySpace)
{
    if (initialPlaySpace) initialPlaySpace->PlayerEnter();
}

void CameraRigSetup::LeaveWorld()
{
    if (Events* events = Events::GetInstance()) events->leavingCurrentWorld.Invoke();
}

void CameraRigSetup::PrepareForReset()
{
    const Scene active = SceneManager::GetActiveScene();
    for (SceneObject* o : {defaultScanningArea ? defaultScanningArea->sceneObject() : nullptr,
                           defaultLevelTransitionArea ? defaultLevelTransitionArea->sceneObject() : nullptr, sceneObject(),
                           anchorObject.get()}) {
        if (o && !o->transform().parent()) SceneManager::MoveObjectToScene(o, active);
    }
    if (CameraRigManager* manager = cameraRigManager.get()) manager->PrepareForReset();
    // The world transitions' own reset joins here when they are part of the game.
    AudioService::StopEverything();
    LeaveWorld();
}
