#include "game/scanning/FrontCameraGrabSnapshots.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Permission.h"
#include "game/core/Configuration.h"

using namespace engine;

ENGINE_FIELDS(FrontCameraGrabSnapshots, engine::Component, maxSnapshots, snapshotDimension, timeBetweenSnapshots,
              startSkipFrames)

void FrontCameraGrabSnapshots::OnEnable()
{
    // The doors-only edition never asks for the camera at all.
    if (Configuration::GetDemoType() == Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY) return;
    // A ring of no slots could hold nothing; one slot is the least that keeps the count honest.
    if (snapshots.empty()) snapshots.resize(static_cast<size_t>(std::max(1, maxSnapshots)));

    Permission::RequestUserPermission(Permission::Camera);
    const std::vector<WebCamDevice> devices = WebCamTexture::devices();
    const auto front = std::find_if(devices.begin(), devices.end(), [](const WebCamDevice& d) { return d.isFrontFacing; });
    if (front == devices.end()) {
        Log::Error(kNoCameraMessage);
        return;
    }
    webCamTexture = std::make_unique<WebCamTexture>(front->name, snapshotDimension, snapshotDimension);
    webCamTexture->Play();
    photoRoutine_ = StartRoutine(PhotoRoutine());
}

void FrontCameraGrabSnapshots::OnDisable()
{
    StopRoutine(photoRoutine_);
    photoRoutine_ = {};
    if (webCamTexture) webCamTexture->Stop();
    webCamTexture.reset();
}

bool FrontCameraGrabSnapshots::CameraDeliveredThisFrame() const
{
    return webCamTexture && webCamTexture->isPlaying() && webCamTexture->didUpdateThisFrame();
}

Routine FrontCameraGrabSnapshots::PhotoRoutine()
{
    // A camera that has just started delivers dark, still-adjusting images first.
    int skipped = 0;
    while (skipped < startSkipFrames) {
        if (CameraDeliveredThisFrame()) ++skipped;
        co_await NextFrame();
    }
    for (;;) {
        co_await WaitUntil([this] { return CameraDeliveredThisFrame(); });
        TakeSnapshot();
        co_await Seconds(timeBetweenSnapshots);
    }
}

void FrontCameraGrabSnapshots::TakeSnapshot()
{
    WebCamTexture& camera = *webCamTexture;
    snapshotRotation = camera.videoRotationAngle();
    auto picture = std::make_shared<Texture2D>(camera.width(), camera.height());
    picture->name = "Snapshot " + std::to_string(amountSnapshotsTaken + 1);
    picture->SetPixels32(camera.GetPixels32());
    picture->Apply();
    // The slot follows the ring that exists, which a later grabber with another maxSnapshots
    // did not size.
    const size_t slot = static_cast<size_t>(amountSnapshotsTaken) % snapshots.size();
    snapshots[slot] = std::move(picture); // a frame still showing the old picture keeps its own share
    ++amountSnapshotsTaken;
}

bool FrontCameraGrabSnapshots::HasAnyPhotos() { return amountSnapshotsTaken > 0; }

int FrontCameraGrabSnapshots::GetAmountPhotos() { return amountSnapshotsTaken; }

std::shared_ptr<Texture2D> FrontCameraGrabSnapshots::GetRandomPhoto()
{
    const int filled = std::min(amountSnapshotsTaken, static_cast<int>(snapshots.size()));
    if (filled <= 0) return nullptr;
    return snapshots[static_cast<size_t>(Random::Range(0, filled))];
}

int FrontCameraGrabSnapshots::GetSnapshotRotation() { return snapshotRotation; }

void FrontCameraGrabSnapshots::ResetSnapshots()
{
    snapshots.clear();
    amountSnapshotsTaken = 0;
    snapshotRotation = 0;
}
ENGINE_PROCESS_STATE("FrontCameraGrabSnapshots", Caches, &FrontCameraGrabSnapshots::ResetSnapshots)
