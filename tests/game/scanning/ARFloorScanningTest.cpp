#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/scanning/ARFloorScanning.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// What the door's appearance waits for: far enough from the player across the floor, in the
// middle of the view, in front of the camera.
TEST(ARFloorScanningViewTest, APointIsClearlyInViewOnlyFarEnoughCentredAndInFront)
{
    const Vector3 player{0, 1.6f, 0};
    const struct {
        const char* what;
        Vector3 point;
        Vector3 viewport;
        bool clear;
    } cases[] = {
        {"1.5 m away in the centre", {0, 0.9f, 1.5f}, {0.5f, 0.5f, 1.5f}, true},
        {"0.8 m away", {0, 0.9f, 0.8f}, {0.5f, 0.5f, 0.8f}, false},
        {"at viewport x 0.85", {0, 0.9f, 1.5f}, {0.85f, 0.5f, 1.5f}, false},
        {"at viewport y 0.2 exactly", {0, 0.9f, 1.5f}, {0.5f, 0.2f, 1.5f}, false},
        {"behind the camera", {0, 0.9f, -1.5f}, {0.5f, 0.5f, -1.5f}, false},
        {"height does not count", {0, 9.0f, 1.0f}, {0.5f, 0.5f, 1.0f}, true},
        // The single-finger door view stands exactly at the least distance: rounding below it
        // must not keep the door from ever appearing.
        {"a rounding step short of 1 m", {0, 0.9f, 0.99995f}, {0.5f, 0.5f, 1.0f}, true},
        {"clearly short of 1 m", {0, 0.9f, 0.999f}, {0.5f, 0.5f, 1.0f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ARFloorScanning::IsPointClearlyInView(c.point, player, c.viewport, 1.0f), c.clear) << c.what;
}

class ARFloorScanningTest : public EngineTest {};

// Without the player's body the main camera stands in for it.
TEST_F(ARFloorScanningTest, TheCameraViewTestMeasuresFromTheMainCamera)
{
    SceneObject* eye = Make("Eye");
    eye->tag = "MainCamera";
    eye->AddComponent<Camera>();
    eye->transform().SetPosition({0, 1.6f, 0});
    EXPECT_TRUE(ARFloorScanning::IsPointClearlyInCameraView({0, 1.6f, 1.5f}));
    EXPECT_FALSE(ARFloorScanning::IsPointClearlyInCameraView({0, 1.6f, 0.8f}));
    EXPECT_FALSE(ARFloorScanning::IsPointClearlyInCameraView({0, 1.6f, -1.5f}));
}

} // namespace
