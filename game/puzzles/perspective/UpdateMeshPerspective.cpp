#include "game/puzzles/perspective/UpdateMeshPerspective.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

using namespace engine;

ENGINE_FIELDS(UpdateMeshPerspective, engine::Component, allPuzzleMeshes, allOriginalLocalPosition,
              allOriginalLocalRotation, allOriginalLocalScale, maxDistanceToPuzzleMesh, maxScaleForPuzzleMesh)
ENGINE_STATE(UpdateMeshPerspective, allScrambledLocalPosition, allScrambledLocalRotation, allScrambledLocalScale)

void UpdateMeshPerspective::Awake()
{
    allScrambledLocalPosition.clear();
    allScrambledLocalRotation.clear();
    allScrambledLocalScale.clear();
    for (const Ref<Transform>& piece : allPuzzleMeshes) {
        const Transform* t = piece.get();
        allScrambledLocalPosition.push_back(t ? t->localPosition() : Vector3::zero);
        allScrambledLocalRotation.push_back(t ? t->localRotation() : Quaternion::identity);
        allScrambledLocalScale.push_back(t ? t->localScale() : Vector3::one);
    }
    const size_t n = allPuzzleMeshes.size();
    if (allOriginalLocalPosition.size() != n || allOriginalLocalRotation.size() != n || allOriginalLocalScale.size() != n)
        Log::Error("UpdateMeshPerspective on \"", name(), "\": ", n, " pieces but ", allOriginalLocalPosition.size(), ", ",
                   allOriginalLocalRotation.size(), " and ", allOriginalLocalScale.size(),
                   " assembled positions, rotations and scales; only the first ", PieceCount(), " pieces move");
}

size_t UpdateMeshPerspective::PieceCount() const
{
    return std::min({allPuzzleMeshes.size(), allScrambledLocalPosition.size(), allOriginalLocalPosition.size(),
                     allOriginalLocalRotation.size(), allOriginalLocalScale.size()});
}

void UpdateMeshPerspective::Place(size_t i, float f) const
{
    if (i >= PieceCount()) return;
    Transform* t = allPuzzleMeshes[i].get();
    if (!t) return;
    f = std::clamp(f, 0.0f, 1.0f);
    t->SetLocalPositionAndRotation(Vector3::Lerp(allScrambledLocalPosition[i], allOriginalLocalPosition[i], f),
                                   Quaternion::Lerp(allScrambledLocalRotation[i], allOriginalLocalRotation[i], f));
    t->SetLocalScale(Vector3::Lerp(allScrambledLocalScale[i], allOriginalLocalScale[i], f));
}
