#include "game/player/DoorPuzzleZoomZone.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/puzzles/PuzzleManagerBase.h"
#include "game/puzzles/PuzzleSolverDoor.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleZoomZone, engine::Component, controlModes, zoomToTransform, puzzleBase, doorPuzzles, puzzleSolved)

void DoorPuzzleZoomZone::Awake() { Constants::PutOnZoomZoneLayer(*sceneObject()); }

void DoorPuzzleZoomZone::Start()
{
    const CameraControlMode mode = Configuration::GetCameraControlMode();
    if (std::find(controlModes.begin(), controlModes.end(), mode) == controlModes.end()) {
        sceneObject()->SetActive(false);
        return;
    }
    puzzleBase = GetComponentInParent<PuzzleManagerBase>(true);
    doorPuzzles.clear();
    if (Transform* parent = transform().parent())
        for (PuzzleSolverDoor* p : parent->sceneObject()->GetComponentsInChildren<PuzzleSolverDoor>(true)) doorPuzzles.emplace_back(p);
    SetZoomZoneFocused(false);
}

void DoorPuzzleZoomZone::Update()
{
    if (!puzzleSolved && puzzleBase && puzzleBase->GetAllPuzzlesSolved()) {
        SetColliderEnabled(false);
        puzzleSolved = true;
    }
}

void DoorPuzzleZoomZone::SetColliderEnabled(bool enabled)
{
    if (puzzleSolved) return;
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(enabled);
    SetZoomZoneFocused(!enabled);
}

void DoorPuzzleZoomZone::SetZoomZoneFocused(bool isFocused)
{
    for (const Ref<PuzzleSolverDoor>& ref : doorPuzzles)
        if (PuzzleSolverDoor* p = ref.get()) p->SetZoomZoneFocused(isFocused);
}

bool DoorPuzzleZoomZone::IsFacingZoomZone() const
{
    const Camera* camera = Camera::main();
    if (!camera) return false;
    return Vector3::Angle(camera->transform().forward(), transform().forward()) <= 90.0f;
}
