#pragma once
// The signature logical puzzle: pieces scattered round a pillar glide together as the camera
// nears one viewpoint, and lock in once the view is held there, looking at them, long enough.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/puzzles/PuzzleSolverBase.h"

namespace engine {
class Camera;
class Material;
class SceneObject;
class Transform;
} // namespace engine

class PerspectivePuzzleHelper;
class UpdateMeshPerspective;

class PerspectivePuzzleSolver : public PuzzleSolverBase {
public:
    // The four cases of the viewing geometry, decided every frame.
    enum class ViewZone : int32_t { SolutionValidView = 0, SolutionInvalidView = 1, Nearby = 2, Outside = 3 };
    struct ViewGeometry {
        float distance = 0.0f;           // camera to the solution viewpoint
        float angle = 0.0f;              // camera forward to the direction of the pieces, degrees
        float normalizedDistance = 1.0f; // clamp01(distance / nearbyZoneRadius)
        ViewZone zone = ViewZone::Outside;
    };

    // ---- From the scene data ----
    engine::Ref<engine::Transform> puzzleMeshesParent; // the pieces' parent and the point to look at
    engine::Ref<engine::ObjectTemplate> puzzleMeshSolutionReplacement;
    engine::Ref<engine::Transform> solutionViewPoint;
    engine::Ref<PerspectivePuzzleHelper> perspectivePuzzleHelper;
    float solutionZoneRadius = 0.25f;
    float nearbyZoneRadius = 0.5f;
    float maxViewAngleDifference = 15.0f;
    float secondsInSolutionZoneToSolve = 1.0f;
    float secondsAnimateSolution = 1.0f;
    float solutionVibrationIntensity = 0.01f;
    engine::AnimationCurve solutionVibrationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    float solutionScaleIntensity = 0.2f;
    engine::AnimationCurve solutionAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    float vibrateIntensityInsideNearbyMin = 0.0f;
    float vibrateIntensityInsideNearbyMax = 0.2f;
    float vibrateIntensityInsideSolution = 0.5f;
    float vibrateIntensitySolving = 1.0f;
    engine::Color meshColorNormal{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    engine::Color meshColorGlowing{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    std::string SolvingRumbleSound = "[None]";
    std::string SolvingLeadupSound = "[None]";
    std::string SolvedParticlesSound = "[None]"; // configurable, never played
    std::string SolvedActivateSound = "[None]";  // configurable, never played
    float leadupSeconds = 0.87f;

    // ---- Run-time state ----
    bool rumblePlaying = false;
    bool leadupPlaying = false;
    float timeInSolutionViewZone = 0.0f;
    engine::Ref<engine::Camera> playerCamera;
    bool isSolved = false;
    bool isPartialPuzzle = false;
    bool finishedSolvedAnimation = false;
    engine::Vector3 puzzleMeshParentStartPosition;
    engine::Vector3 currentRandomPos;
    std::unique_ptr<engine::Material> meshMaterial; // the pieces' one shared copy
    bool supportsReset = false;
    float assembly = 0.0f; // where the last placement left the pieces: 0 scattered .. 1 assembled

    bool IsSolved() override { return isSolved; }
    float GetCompletionPercentage() override { return isSolved ? 1.0f : 0.0f; }
    bool IsInSolutionViewZone() const { return timeInSolutionViewZone > 0.0f; }

    // Read by the pillar's zoom zone to aim its camera and to find the solvable distances.
    engine::Transform* GetPuzzleMeshesParent() const { return puzzleMeshesParent.get(); }
    engine::Transform* GetSolutionViewPoint() const { return solutionViewPoint.get(); }
    float GetSolutionZoneRadius() const { return solutionZoneRadius; }
    bool GetFinsihedSolvedAnimation() const { return finishedSolvedAnimation; }
    bool GetSupportsReset() const { return supportsReset; }
    void SetSupportsReset(bool value) { supportsReset = value; }

    // Where a camera at `cameraPosition` looking along `cameraForward` stands; borders count
    // as inside.
    ViewGeometry Evaluate(engine::Vector3 cameraPosition, engine::Vector3 cameraForward) const;

    PerspectivePuzzleSolver();
    ~PerspectivePuzzleSolver() override;
    void Start() override;
    void Update() override;

    // Scatters the pieces again and makes the puzzle solvable; stops a solved animation that
    // is still running and removes the replacement it showed.
    void Reset();
    // Counts as solved without the animation or the solved event, and hides the pieces one per
    // frame.
    void SetAsSolvedAndHide();
    // Pieces at 1 - n of the way to assembled, with glow, jitter and swell `s`.
    void MovePiecesHelper(float normalizedDistanceWithinNearbyZone, float normalizedTime);
    // The haptic hook: nothing vibrates.
    void Vibrate(float intensity) { (void)intensity; }

    UpdateMeshPerspective* Meshes() const;
    // The instance of puzzleMeshSolutionReplacement shown after the solve, or none.
    engine::SceneObject* Replacement() const;

private:
    engine::Routine StartSequence();
    engine::Routine SolvedAnimation(float startNormalizedDistance);
    engine::Routine ResetRoutine();
    engine::Routine HideRoutine();
    void ShareOneMaterial();
    void StopRumble();
    void LowerRumble(float step); // the rumble's volume by `step` towards 0, this frame
    engine::Camera* ViewingCamera();

    engine::RoutineHandle solvedAnimation_;
    engine::RoutineHandle pieceRoutine_; // the reset's or the hide's reveal, one at a time
    engine::Ref<engine::SceneObject> replacement_;
};
