#pragma once
// The pieces of a perspective puzzle and their two placements: assembled (from the scene data)
// and scattered (where the pieces stand in the scene when the puzzle wakes).

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

class UpdateMeshPerspective : public engine::Component {
public:
    // ---- From the scene data ----
    std::vector<engine::Ref<engine::Transform>> allPuzzleMeshes;
    // The assembled placements, one per piece in the order of allPuzzleMeshes.
    std::vector<engine::Vector3> allOriginalLocalPosition;
    std::vector<engine::Quaternion> allOriginalLocalRotation;
    std::vector<engine::Vector3> allOriginalLocalScale;
    // What the figure generator scattered the pieces within; no part in play.
    float maxDistanceToPuzzleMesh = 1.0f;
    float maxScaleForPuzzleMesh = 2.0f;

    // ---- Run-time state ----
    std::vector<engine::Vector3> allScrambledLocalPosition;
    std::vector<engine::Quaternion> allScrambledLocalRotation;
    std::vector<engine::Vector3> allScrambledLocalScale;

    // Taken when the puzzle wakes rather than at its first frame: nothing moves the pieces in
    // between, and the solver may need them before this component's first frame.
    void Awake() override;

    const std::vector<engine::Ref<engine::Transform>>& GetAllPuzzleMeshes() const { return allPuzzleMeshes; }
    const std::vector<engine::Vector3>& GetAllUnscrambledLocalPosition() const { return allOriginalLocalPosition; }
    const std::vector<engine::Quaternion>& GetAllUnscrambledLocalRotation() const { return allOriginalLocalRotation; }
    const std::vector<engine::Vector3>& GetAllUnscrambledLocalScale() const { return allOriginalLocalScale; }
    const std::vector<engine::Vector3>& GetAllScrambledLocalPosition() const { return allScrambledLocalPosition; }
    const std::vector<engine::Quaternion>& GetAllScrambledLocalRotation() const { return allScrambledLocalRotation; }
    const std::vector<engine::Vector3>& GetAllScrambledLocalScale() const { return allScrambledLocalScale; }
    float GetMaxDistanceToPuzzleMesh() const { return maxDistanceToPuzzleMesh; }
    float GetMaxScaleForPuzzleMesh() const { return maxScaleForPuzzleMesh; }

    // Pieces that have both placements; a shorter assembled list (bad data) leaves the pieces
    // past its end where they stand.
    size_t PieceCount() const;
    // Piece i at fraction f of the way from scattered (0) to assembled (1); nothing for a
    // destroyed piece.
    void Place(size_t i, float f) const;
};
