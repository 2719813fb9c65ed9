#pragma once
// An invisible tap target around a puzzle pillar or a pressure-plate puzzle: a tap on it carries
// the camera to a view near the puzzle, where the player orbits it and pinches towards it.
// Switches itself off for good once its puzzle is done.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class PerspectivePuzzleSolver;
class PuzzleManagerBase;

class PillarZoomZone : public engine::Component {
public:
    bool followPuzzleMechesAfterSolved = true;
    bool isPressurePlate = false;

    engine::Ref<PuzzleManagerBase> puzzleBase;
    bool puzzleSolved = false;
    // The hint videos belong to the in-game UI, which comes later; the flag says whether the
    // zone asks for them now.
    bool helperVideosPlaying = false;
    engine::Vector3 CenterOfPuzzleMeshesOrigin{};
    engine::Ref<PerspectivePuzzleSolver> perspectivePuzzle;
    std::vector<engine::Ref<PerspectivePuzzleSolver>> perspectivePuzzles;

    void SetColliderEnabled(bool enabled);
    engine::Vector3 GetCenterOfSolutionPosition() const;
    float GetSolvableDistanceFromSolution() const;
    // A distance from which the puzzle is not yet solved, drawn within the pinch range.
    float GetRandomNonSolvableDistanceFromSolution() const;
    engine::Vector3 GetInitialForwardDirection() const;
    // Where the camera goes when the zone is tapped, for a given start distance from the puzzle
    // (the pillar's distance is drawn once per move, see the controller).
    engine::Vector3 GetInitialStartPosition(float distanceFromSolution) const;
    engine::Vector3 GetInitialStartPosition() const { return GetInitialStartPosition(GetRandomNonSolvableDistanceFromSolution()); }
    bool CheckIfZoomZoneShouldBeDisabled() const;
    void ActivateHelperVideo() { helperVideosPlaying = true; }
    void DeactivateHelperVideo() { helperVideosPlaying = false; }
    bool IsPressurePlate() const { return isPressurePlate; }
    bool GetPuzzleSolved() const { return puzzleSolved; }

    // Pure form of the draw: s the solvable distance, r the solution radius, the pinch range
    // and a uniform sample u in 0..1.
    static float NonSolvableDistance(float s, float r, float minPinch, float maxPinch, float u);

    void Awake() override;
    void Start() override;
    void Update() override;
};
