#include "game/puzzles/doors/DoorOneSidedView.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "game/puzzles/PuzzleSolverBase.h"

using namespace engine;

ENGINE_FIELDS(DoorOneSidedView, engine::Component, affectedObjects, checkFlipZ, disableWhenSolved)

void DoorOneSidedView::Update()
{
    if (const Camera* camera = Camera::main()) {
        const Vector3 facing = checkFlipZ ? -transform().forward() : transform().forward();
        // Seen exactly side-on still counts as the front.
        const bool front = Vector3::Angle(camera->transform().forward(), facing) <= 90.0f;
        for (const Ref<SceneObject>& ref : affectedObjects)
            if (SceneObject* o = ref.get(); o && o->activeSelf() != front) o->SetActive(front);
    }
    if (PuzzleSolverBase* solver = disableWhenSolved.get(); solver && solver->IsSolved()) SetEnabled(false);
}
