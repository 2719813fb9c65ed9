#include "game/world/Teleporter.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(Teleporter, engine::Component, colliderSize, colliderSizeZ, forwardDestination, forwardMustFaceToTeleport,
              backDestination, backMustFaceToTeleport, initializeDestinationsAfterTeleport, disableAfterTeleport,
              temporarilyDisableAfterTeleport, mirror, depthBuffer, antiAlising, downScale, angleThreshold,
              teleportThresholdNear, teleportThresholdFar, parentForward, parentBack, viewForward, viewBack, cameraForward,
              cameraBack, dummyForward, dummyBack)
ENGINE_STATE(Teleporter, forwardEnabled, backEnabled, waitForExit, amountFramesWaitingForExit)

namespace {
// Physics steps after which an arrival stops waiting even if nothing was seen leaving.
constexpr int kMaxStepsWaitingForExit = 50;
} // namespace

void Teleporter::ShowSide(const Ref<Renderer>& view, bool visible)
{
    if (Renderer* r = view.get()) r->sceneObject()->SetActive(visible);
}

void Teleporter::SetForwardDestinationEnabled(bool isEnabled)
{
    if (!forwardDestination) return;
    ShowSide(viewForward, isEnabled);
    forwardEnabled = isEnabled;
}

void Teleporter::SetBackDestinationEnabled(bool isEnabled)
{
    if (!backDestination) return;
    ShowSide(viewBack, isEnabled);
    backEnabled = isEnabled;
}

PlaySpace* Teleporter::GetPlaySpace() const { return GetComponentInParent<PlaySpace>(true); }

void Teleporter::SetPlayerTeleportedHere(SceneObject* objectToWaitFor)
{
    waitForExit = objectToWaitFor;
    amountFramesWaitingForExit = 0;
    if (forwardDestination) ShowSide(viewForward, false);
    if (backDestination) ShowSide(viewBack, false);
    for (const Ref<SceneObject>& o : temporarilyDisableAfterTeleport)
        if (SceneObject* object = o.get()) object->SetActive(false);
    if (PlaySpace* playSpace = GetPlaySpace()) playSpace->PlayerEnter();
}

void Teleporter::EndWaiting()
{
    waitForExit = nullptr;
    if (forwardDestination && forwardEnabled) ShowSide(viewForward, true);
    if (backDestination && backEnabled) ShowSide(viewBack, true);
    for (const Ref<SceneObject>& o : temporarilyDisableAfterTeleport)
        if (SceneObject* object = o.get()) object->SetActive(true);
}

void Teleporter::FixedUpdate()
{
    if (!waitForExit) return;
    if (++amountFramesWaitingForExit > kMaxStepsWaitingForExit) EndWaiting();
}

void Teleporter::OnTriggerExit(Collider& other)
{
    if (waitForExit && waitForExit.get() == other.sceneObject()) EndWaiting();
}

void Teleporter::ForceTeleportForward()
{
    Teleporter* destination = forwardDestination.get();
    PlaySpace* from = GetPlaySpace();
    PlaySpace* to = destination ? destination->GetPlaySpace() : nullptr;
    if (!destination || !to) {
        Log::Warning("Teleporter on \"", name(), "\": no forward destination with a play space; nothing to teleport to");
        return;
    }
    if (from) from->PlayerExit();
    if (CameraRigManager* rig = CameraRigManager::GetInstance()) {
        rig->PlayerPreTeleport();
        rig->PlayerPostTeleport();
        rig->SetPositionAndRotation(to->GetStartTransform(), transform().localPosition(), transform().localRotation());
    }
    destination->SetPlayerTeleportedHere(nullptr);
    if (disableAfterTeleport) {
        SetForwardDestinationEnabled(false);
        SetBackDestinationEnabled(false);
    }
    destination->EndWaiting();
    Log::Info("Force teleported forward: ", from ? from->sceneObject()->name : std::string("none"), " -> ", to->sceneObject()->name);
}
