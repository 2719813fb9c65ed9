#pragma once
// A door portal between two play spaces: each side shows, like a window, what a camera at its
// destination sees from the player's pose, and carries the player there when the player's
// camera collider crosses a thin slab in front of (or behind) the doorway.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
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
    // Bits of the views' depth buffer. Without one a view shows whatever was drawn last where
    // surfaces overlap (a dune's buried half over the ground), so 0 suits only a flat picture.
    int depthBuffer = 24;
    int antiAlising = 1;
    int downScale = 1;
    float angleThreshold = 0.0f;
    float teleportThresholdNear = 0.0f;
    float teleportThresholdFar = 0.0f;
    // The two sides' frames: each faces through the doorway from its own side, and a view
    // surface and the camera of that side live under it.
    engine::Ref<engine::Transform> parentForward;
    engine::Ref<engine::Transform> parentBack;
    engine::Ref<engine::Renderer> viewForward;
    engine::Ref<engine::Renderer> viewBack;
    engine::Ref<engine::Camera> cameraForward;
    engine::Ref<engine::Camera> cameraBack;

    engine::Ref<engine::BoxCollider> myCollider;
    // Set by the source portal that this portal's cameras show: the frame they copy the
    // player's pose from and the trigger volume whose visibility decides whether they draw.
    engine::Ref<engine::Transform> viewPointForward;
    engine::Ref<engine::Transform> viewPointBack;
    engine::Ref<engine::Collider> sourceColliderForward;
    engine::Ref<engine::Collider> sourceColliderBack;
    bool forwardEnabled = false;
    bool backEnabled = false;
    engine::Ref<engine::SceneObject> waitForExit;
    int amountFramesWaitingForExit = 0;
    bool isInitialized = false;

    // Builds the render textures and hooks the destinations' cameras up to them; run again
    // after a destination changes, it lets go of what the previous run made first.
    void SetupDestinations();
    void SetForwardDestinationEnabled(bool isEnabled);
    void SetBackDestinationEnabled(bool isEnabled);
    void SetForwardDestination(Teleporter* destination) { forwardDestination = destination; }
    void SetBackDestination(Teleporter* destination) { backDestination = destination; }
    bool WaitingForPlayerExit() const { return static_cast<bool>(waitForExit); }
    // The player has arrived here; while the arriving object is inside, no crossing counts.
    void SetPlayerTeleportedHere(engine::SceneObject* objectToWaitFor);
    // Carries the player through the forward side at once (the debug menu's next play space).
    void ForceTeleportForward();

    // Side length of a view texture for one screen dimension: a multiple of 16, divided by
    // the portal's downScale (below 1 counts as 1), never under 16.
    int GetRenderTextureScaledSize(int screenSize) const { return ScaledTextureSize(screenSize, downScale); }
    static int ScaledTextureSize(int screenSize, int downScale);

    // The play space among the portal's parents, or none.
    PlaySpace* GetPlaySpace() const;
    // The destination camera drawing this side's view while it is hooked up, else none.
    engine::Camera* RenderingCamera(bool forwardSide) const;
    engine::RenderTexture* ViewTexture(bool forwardSide) const;

    enum class Crossing { None, Forward, Back };
    // Which side, if any, a player with this pose crosses now (sides switched on and with a
    // destination only).
    Crossing TestCrossing(const engine::Transform& player) const;

    // What in a portal's authored values breaks it: errors for values it cannot use, warnings
    // for a portal nobody can cross. The content validator and the portal itself share these.
    struct SettingsProblem {
        bool error = false;
        std::string field;
        std::string reason;
    };
    struct Settings {
        int downScale = 1, antiAlising = 1, depthBuffer = 24;
        float teleportThresholdNear = 0.0f, teleportThresholdFar = 0.0f, angleThreshold = 0.0f;
        bool hasDestination = false;
    };
    static std::vector<SettingsProblem> CheckSettings(const Settings& settings);

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;

private:
    // What one side made in SetupDestinations: its texture (owned here: the camera and the
    // view's material hold Refs) and the destination camera that draws into it.
    struct Side {
        std::unique_ptr<engine::RenderTexture> texture;
        engine::Ref<engine::Camera> camera;
        engine::Ref<Teleporter> receiver;
    };

    Side& SideOf(bool forwardSide) { return forwardSide ? forward_ : back_; }
    const Side& SideOf(bool forwardSide) const { return forwardSide ? forward_ : back_; }
    void Attach(bool forwardSide);
    void Release(Side& side);
    void SetSideEnabled(bool forwardSide, bool isEnabled);
    void PoseCamera(engine::Camera* camera, const engine::Transform* viewPoint, const engine::Collider* source,
                    const engine::Camera& mainCamera);
    void Teleport(bool forwardSide);
    void EndWaiting();
    void OnPlayerInside(engine::Collider& other);
    // Each frame as drawing begins: the views follow the screen's size, and this portal's
    // cameras copy the player's camera relative to the sides they show.
    void PoseCameras();

    Side forward_, back_;
    // A crossing that cannot be carried out is reported once, not at every physics step.
    bool refusalLogged_ = false;
};
