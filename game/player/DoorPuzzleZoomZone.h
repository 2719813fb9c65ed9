#pragma once
// An invisible tap target in front of the door's lock: a tap carries the camera to a fixed view
// of the lock, and the locks learn that the camera is on them.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/core/CameraControlMode.h"

class PuzzleManagerBase;
class PuzzleSolverDoor;

class DoorPuzzleZoomZone : public engine::Component {
public:
    std::vector<CameraControlMode> controlModes{CameraControlMode::MOBILE_TOUCH, CameraControlMode::WINDOWS_MOUSE_ONLY};
    engine::Ref<engine::Transform> zoomToTransform;

    engine::Ref<PuzzleManagerBase> puzzleBase;
    std::vector<engine::Ref<PuzzleSolverDoor>> doorPuzzles;
    bool puzzleSolved = false;

    void SetColliderEnabled(bool enabled);
    void SetZoomZoneFocused(bool isFocused);
    engine::Transform* GetZoomToTransform() const { return zoomToTransform.get(); }
    // Seen from its front (within 90 degrees of the main camera's view): only then a tap target
    // and a shield for what lies behind it.
    bool IsFacingZoomZone() const;

    void Awake() override;
    void Start() override;
    void Update() override;
};
