#pragma once
// A door portal between two play spaces: its two sides switch on when the door is solved and
// carry the player to the destination play space. This cut holds the portal's authored data,
// the side switches, the arrival wait and the forced teleport; the live views and the crossing
// test join it with the portal work.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

class PlaySpace;

class Teleporter : public engine::Component {
public:
    engine::Vector2 colliderSize{};
    float colliderSizeZ = 0.0f;
    engine::Ref<Teleporter> forwardDestination;
    bool forwardMustFaceToTeleport = false;
    engine::Ref<Teleporter> backDestination;
    bool backMustFaceToTeleport = false;
    bool initializeDestinationsAfterTeleport = false;
    bool disableAfterTeleport = true;
    std::vector<engine::Ref<engine::SceneObject>> temporarilyDisableAfterTeleport;
    bool mirror = false;
    int depthBuffer = 0;
    int antiAlising = 1;
    int downScale = 1;
    float angleThreshold = 0.0f;
    float teleportThresholdNear = 0.0f;
    float teleportThresholdFar = 0.0f;
    engine::Ref<engine::Transform> parentForward;
    engine::Ref<engine::Transform> parentBack;
    engine::Ref<engine::Renderer> viewForward;
    engine::Ref<engine::Renderer> viewBack;
    engine::Ref<engine::Camera> cameraForward;
    engine::Ref<engine::Camera> cameraBack;
    engine::Ref<engine::Transform> dummyForward;
    engine::Ref<engine::Transform> dummyBack;

    bool forwardEnabled = false;
    bool backEnabled = false;
    engine::Ref<engine::SceneObject> waitForExit;
    int amountFramesWaitingForExit = 0;

    void SetForwardDestinationEnabled(bool isEnabled);
    void SetBackDestinationEnabled(bool isEnabled);
    void SetForwardDestination(Teleporter* destination) { forwardDestination = destination; }
    void SetBackDestination(Teleporter* destination) { backDestination = destination; }
    bool WaitingForPlayerExit() const { return static_cast<bool>(waitForExit); }
    // The player has arrived here; while the arriving object is inside, no crossing counts.
    void SetPlayerTeleportedHere(engine::SceneObject* objectToWaitFor);
    // Carries the player through the forward side at once (the debug menu's next play space).
    void ForceTeleportForward();

    // The play space among the portal's parents, or none.
    PlaySpace* GetPlaySpace() const;

    void FixedUpdate() override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void EndWaiting();
    void ShowSide(const engine::Ref<engine::Renderer>& view, bool visible);
};
