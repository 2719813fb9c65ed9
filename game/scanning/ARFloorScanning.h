#pragma once
// The start of play in a world entered for the first time: the scanning area greets the
// player, and once the greeting is over (or, in the augmented-reality mode, the floor has been
// found) the anchor of the first play space is created. Also answers whether a point is clearly
// in the camera's view, which the door puzzle waits for before it appears.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class PlaySpace;
class SpawnItem;
class ARFloorScanningFeedback;
class ARFloorScanningTapIndicator;

class ARFloorScanning : public engine::Component {
public:
    engine::Ref<engine::ObjectTemplate> anchorTemplate;
    engine::Ref<engine::ObjectTemplate> markerTemplate;
    float spawnMinDistanceFromPlayer = 1.0f;

    engine::Ref<ARFloorScanningFeedback> floorScanningFeedback;
    engine::Ref<SpawnItem> spawnedAnchor;
    engine::Ref<ARFloorScanningTapIndicator> spawnedMarker;
    bool haveSpawnedAnchor = false;
    engine::Ref<PlaySpace> scanningArea;
    engine::Ref<PlaySpace> startPlaySpace;
    bool skipScanningArea = false;
    float largestFoundPlaneSize = 0.0f;
    int frameCount = 0;

    static inline engine::Ref<ARFloorScanning> instance;
    static ARFloorScanning* GetInstance() { return instance.get(); }

    void Initialize(PlaySpace* scanningArea, PlaySpace* startPlaySpace, bool skipScanningArea);
    void SpawnAnchorObject(engine::Vector3 position, engine::Quaternion rotation);
    void Update() override;
    void OnDestroy() override;

    // True when the point is at least spawnMinDistanceFromPlayer from the player across the
    // floor, inside the middle 60 % of the main camera's view and in front of it. The player's
    // body joins the rig later; until then the distance is measured from the main camera.
    static bool IsPointClearlyInCameraView(engine::Vector3 point);
    // The same test with every input given (tests and tools).
    static bool IsPointClearlyInView(engine::Vector3 point, engine::Vector3 player, engine::Vector3 viewport, float minDistance);

    // Frames before a greeting-less scan may end, so the rig has settled first.
    static constexpr int kMinFramesBeforeAnchor = 4;
};
