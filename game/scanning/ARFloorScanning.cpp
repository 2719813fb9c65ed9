#include "game/scanning/ARFloorScanning.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Instantiate.h"
#include "game/companion/DialogueSpeaker.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"
#include "game/scanning/ARFloorScanningFeedback.h"
#include "game/scanning/ARFloorScanningTapIndicator.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"
#include "game/world/SpawnItem.h"

using namespace engine;
using Mode = Configuration::CAMERA_CONTROL_MODE;

ENGINE_FIELDS(ARFloorScanning, engine::Component, anchorTemplate, markerTemplate, spawnMinDistanceFromPlayer)
ENGINE_STATE(ARFloorScanning, floorScanningFeedback, spawnedAnchor, spawnedMarker, haveSpawnedAnchor, scanningArea, startPlaySpace,
             skipScanningArea, largestFoundPlaneSize, frameCount)

namespace {
// The door view of the single-finger modes puts the player exactly at the least distance from
// the door's spot; rounding must not decide whether the door ever appears.
constexpr float kDistanceTolerance = 1e-4f;

Camera* MainCamera()
{
    if (CameraRigManager* rig = CameraRigManager::GetInstance())
        if (Camera* camera = rig->GetMainCamera()) return camera;
    return Camera::main();
}
} // namespace

void ARFloorScanning::Initialize(PlaySpace* scanning, PlaySpace* start, bool skip)
{
    instance = this;
    floorScanningFeedback = GetComponentInChildren<ARFloorScanningFeedback>(true);
    if (ARFloorScanningFeedback* panel = floorScanningFeedback.get()) panel->Initialize(scanning);
    scanningArea = scanning;
    startPlaySpace = start;
    skipScanningArea = skip;
    if (markerTemplate) {
        if (SceneObject* marker = Instantiate(markerTemplate)) {
            marker->transform().SetLocalScale(marker->transform().localScale() * Configuration::GetRadiusScanning());
            spawnedMarker = marker->GetComponent<ARFloorScanningTapIndicator>();
            if (Renderer* r = marker->GetComponentInChildren<Renderer>(true)) r->SetEnabled(false);
            if (ARFloorScanningTapIndicator* indicator = spawnedMarker.get()) indicator->SetInsidePlane(false);
        }
    }
    if (!skip) {
        if (PlaySpace* area = scanningArea.get()) area->PlayerEnter();
        else Log::Warning("ARFloorScanning: no scanning area to greet the player in; the first play space starts without it");
    }
}

void ARFloorScanning::Update()
{
    if (haveSpawnedAnchor) return;
    ++frameCount;
    // There is no authoring tool in this game's builds, so the scan is simulated nowhere: a
    // skipped scanning area ends the scan at once, and outside the augmented-reality mode the
    // end of the greeting does.
    if (skipScanningArea) {
        SpawnAnchorObject(Vector3::zero, Quaternion::identity);
        return;
    }
    if (Configuration::GetCameraControlMode() != Mode::MOBILE_AR && frameCount >= kMinFramesBeforeAnchor &&
        DialogueSpeaker::AmountSecondsQuiet() > 0.0f)
        SpawnAnchorObject(Vector3::zero, Quaternion::identity);
}

void ARFloorScanning::SpawnAnchorObject(Vector3 position, Quaternion rotation)
{
    if (haveSpawnedAnchor) return;
    DialogueSpeaker::RemoveAllLinesInQueue(true);
    if (!skipScanningArea)
        if (PlaySpace* area = scanningArea.get()) area->PlayerExit();
    if (anchorTemplate) {
        if (SceneObject* anchor = Instantiate(anchorTemplate, position, rotation)) {
            spawnedAnchor = anchor->GetComponent<SpawnItem>();
            if (SpawnItem* item = spawnedAnchor.get()) item->Initialize(startPlaySpace.get());
            else Log::Warning("ARFloorScanning: anchorTemplate \"", anchorTemplate->name, "\" has no SpawnItem at its root");
        }
    } else {
        Log::Warning("ARFloorScanning: anchorTemplate is not set; the first play space cannot be placed");
    }
    if (ARFloorScanningFeedback* panel = floorScanningFeedback.get()) panel->SetDone();
    haveSpawnedAnchor = true;
    if (Events* events = Events::GetInstance()) events->floorScanningDone.Invoke();
}

void ARFloorScanning::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

bool ARFloorScanning::IsPointClearlyInView(Vector3 point, Vector3 player, Vector3 viewport, float minDistance)
{
    const float dx = point.x - player.x, dz = point.z - player.z;
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    if (horizontal < minDistance - kDistanceTolerance) return false;
    return viewport.x > 0.2f && viewport.x < 0.8f && viewport.y > 0.2f && viewport.y < 0.8f && viewport.z > 0.0f;
}

bool ARFloorScanning::IsPointClearlyInCameraView(Vector3 point)
{
    Camera* camera = MainCamera();
    if (!camera) return false;
    const ARFloorScanning* self = instance.get();
    const float minDistance = self ? self->spawnMinDistanceFromPlayer : 1.0f;
    return IsPointClearlyInView(point, camera->transform().position(), camera->WorldToViewportPoint(point), minDistance);
}
