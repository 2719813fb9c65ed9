#pragma once
// Photographs the player with the front camera at a steady pace into one process-wide ring of
// pictures, which picture frames in any world show later and for which the main menu waits.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/WebCamTexture.h"
#include "engine/render/Texture2D.h"

class FrontCameraGrabSnapshots : public engine::Component {
public:
    int maxSnapshots = 10;
    int snapshotDimension = 512;
    float timeBetweenSnapshots = 0.5f;
    int startSkipFrames = 10;
    std::unique_ptr<engine::WebCamTexture> webCamTexture;

    // Shared by every grabber and kept across scene changes: the ring is made once, at the
    // size the first grabber asks for, and the count only ever grows.
    static inline std::vector<std::shared_ptr<engine::Texture2D>> snapshots;
    static inline int amountSnapshotsTaken = 0;
    static inline int snapshotRotation = 0;

    static constexpr const char* kNoCameraMessage = "No camera found";

    void OnEnable() override;
    void OnDisable() override;

    static bool HasAnyPhotos();
    static int GetAmountPhotos();
    // A picture from the filled part of the ring, each slot as likely; none before the first.
    static std::shared_ptr<engine::Texture2D> GetRandomPhoto();
    static int GetSnapshotRotation();

    // Forgets the ring and the count, as a fresh process has them (a registered process state).
    static void ResetSnapshots();

private:
    engine::Routine PhotoRoutine();
    bool CameraDeliveredThisFrame() const;
    void TakeSnapshot();
    engine::RoutineHandle photoRoutine_;
};
