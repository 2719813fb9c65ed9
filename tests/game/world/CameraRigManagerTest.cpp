#include <gtest/gtest.h>

#include "engine/core/Lifecycle.h"
#include "engine/math/Bounds.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/player/PlayerCameraCollider.h"
#include "game/world/CameraRigManager.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using Mode = CameraRigManager::CAMERA_CONTROL_MODE;

namespace {

::testing::AssertionResult Near(Vector3 seen, Vector3 expected)
{
    if ((seen - expected).magnitude() < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen (" << seen.x << ", " << seen.y << ", " << seen.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult Near(Quaternion seen, Quaternion expected)
{
    const float angle = Quaternion::Angle(seen, expected);
    if (angle < 0.05f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations " << angle << " degrees apart";
}

class CameraRigManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
    }
    void TearDown() override
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        EngineTest::TearDown();
    }

    // A rig at the origin, its camera 1.6 m up and pitched 20° down, the collider just behind
    // the camera; initialised in the given mode.
    void MakeRig(Mode mode, bool colliderActive = true)
    {
        Configuration::SetCameraControlMode(mode);
        rig = Make("Rig");
        manager = rig->AddComponent<CameraRigManager>();
        SceneObject* cameraObject = Make("Camera", rig);
        cameraObject->transform().SetLocalPositionAndRotation({0, 1.6f, 0}, Quaternion::Euler(20, 0, 0));
        camera = cameraObject->AddComponent<Camera>();
        SceneObject* colliderObject = Make("Collider", cameraObject, colliderActive);
        colliderObject->transform().SetLocalPosition({0, 0, -0.2f});
        collider = colliderObject->AddComponent<PlayerCameraCollider>();
        manager->mainCamera = camera;
        manager->Initialize();
    }

    SceneObject* rig = nullptr;
    CameraRigManager* manager = nullptr;
    Camera* camera = nullptr;
    PlayerCameraCollider* collider = nullptr;
};

TEST_F(CameraRigManagerTest, PlacingTheRigCarriesTheOffsetToTheCameraExceptInAugmentedReality)
{
    struct Case {
        const char* name;
        Mode mode;
        bool withOffset; // else the overload without one
        Vector3 posOffset;
        Quaternion rotOffset;
        Vector3 rigPosition;
        Quaternion rigRotation;
        Vector3 cameraLocalPosition;
        Quaternion cameraLocalRotation;
        Vector3 cameraPosition;
        Quaternion anchorRotation;
        bool followStored;
    } cases[] = {
        // Turned 90° the rig's forward is +X: the camera ends 1 m further along it.
        {"touch: the position offset moves the camera along the rig's forward", Mode::MOBILE_TOUCH, true, {0, 0, 1},
         Quaternion::identity, {5, 0, 2}, Quaternion::Euler(0, 90, 0), {0, 1.6f, 1}, Quaternion::Euler(20, 0, 0),
         {6, 1.6f, 2}, Quaternion::Euler(10, 0, 0), false},
        // The offset turns first: the camera keeps its pitch and gains the yaw, with no roll.
        {"mouse: the rotation offset multiplies on the left", Mode::WINDOWS_MOUSE_ONLY, true, {0, 0, 0},
         Quaternion::Euler(0, 30, 0), {5, 0, 2}, Quaternion::Euler(0, 90, 0), {0, 1.6f, 0}, Quaternion::Euler(20, 30, 0),
         {5, 1.6f, 2}, Quaternion::Euler(10, 0, 0), false},
        {"doors only, no offset: the camera keeps its local pose", Mode::MOBILE_TOUCH_DOORS_ONLY, false, {}, {},
         {5, 0, 2}, Quaternion::Euler(0, 90, 0), {0, 1.6f, 0}, Quaternion::Euler(20, 0, 0), {5, 1.6f, 2},
         Quaternion::Euler(10, 0, 0), false},
        {"AR: the rig stays and the anchor turns by the offset", Mode::MOBILE_AR, true, {0, 0, 1},
         Quaternion::Euler(0, 30, 0), {0, 0, 0}, Quaternion::identity, {0, 1.6f, 0}, Quaternion::Euler(20, 0, 0),
         {0, 1.6f, 0}, Quaternion::Euler(10, 30, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRig(c.mode);
        manager->SetARAnchorPosition({1, 0, 1}, Quaternion::Euler(10, 0, 0));
        SceneObject* start = Make("Start");
        start->transform().SetPositionAndRotation({5, 0, 2}, Quaternion::Euler(0, 90, 0));

        if (c.withOffset) manager->SetPositionAndRotation(start->transform(), c.posOffset, c.rotOffset);
        else manager->SetPositionAndRotation(start->transform());

        EXPECT_TRUE(Near(rig->transform().position(), c.rigPosition));
        EXPECT_TRUE(Near(rig->transform().rotation(), c.rigRotation));
        EXPECT_TRUE(Near(camera->transform().localPosition(), c.cameraLocalPosition));
        EXPECT_TRUE(Near(camera->transform().localRotation(), c.cameraLocalRotation));
        EXPECT_TRUE(Near(camera->transform().position(), c.cameraPosition));
        EXPECT_TRUE(Near(manager->anchorPos, {1, 0, 1}));
        EXPECT_TRUE(Near(manager->anchorRot, c.anchorRotation));
        EXPECT_EQ(manager->followTransform.get(), c.followStored ? &start->transform() : nullptr);
        FreshProcess();
    }
}

TEST_F(CameraRigManagerTest, PlacementGoesByTheModeCopiedAtInitialize)
{
    struct Case {
        Mode atInitialize;
        Mode later; // as the settings screen would set it
        Vector3 rigPosition;
    } cases[] = {
        {Mode::MOBILE_TOUCH, Mode::MOBILE_AR, {5, 0, 2}},
        {Mode::MOBILE_AR, Mode::MOBILE_TOUCH, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.atInitialize));
        MakeRig(c.atInitialize);
        Configuration::SetCameraControlMode(c.later);
        SceneObject* start = Make("Start");
        start->transform().SetPosition({5, 0, 2});
        manager->SetPositionAndRotation(start->transform());
        EXPECT_EQ(manager->cameraControlMode, c.atInitialize);
        EXPECT_TRUE(Near(rig->transform().position(), c.rigPosition));
        FreshProcess();
    }
}

TEST_F(CameraRigManagerTest, TeleportRebasingCarriesTheRigAndLookAtPointWithThePlayer)
{
    // Before: the player at (1, 1.6, 2), the rig at the origin, the look-at point at (1, 1.6, 5).
    struct Case {
        const char* name;
        Quaternion playerRotationBefore;
        Vector3 playerAfter;
        Quaternion playerRotationAfter;
        Vector3 rig;
        Vector3 lookAt;
    } cases[] = {
        {"back to back, the player turned oddly: nothing moves", Quaternion::Euler(15, -35, 5), {1, 1.6f, 2},
         Quaternion::Euler(15, -35, 5), {0, 0, 0}, {1, 1.6f, 5}},
        // The rig was 1 m left, 1.6 m down and 2 m behind the player, the look-at point 3 m
        // ahead. Facing +X afterwards, behind is -X and left is +Z.
        {"player moved and turned 90 degrees in between", Quaternion::identity, {10, 1.6f, 0},
         Quaternion::Euler(0, 90, 0), {8, 0, 1}, {13, 1.6f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRig(Mode::MOBILE_TOUCH);
        Transform& player = collider->transform(); // detached at Initialize, so free to place
        player.SetPositionAndRotation({1, 1.6f, 2}, c.playerRotationBefore);
        manager->currentLookAtPoint = {1, 1.6f, 5};

        manager->PlayerPreTeleport();
        player.SetPositionAndRotation(c.playerAfter, c.playerRotationAfter);
        manager->PlayerPostTeleport();

        EXPECT_TRUE(Near(manager->targetPosition, c.playerAfter));
        EXPECT_TRUE(Near(rig->transform().position(), c.rig));
        EXPECT_TRUE(Near(manager->currentLookAtPoint, c.lookAt));
        FreshProcess();
    }
}

TEST_F(CameraRigManagerTest, InitializeFindsTheColliderEvenInactiveAndHandsItTheCamera)
{
    for (bool colliderActive : {true, false}) {
        SCOPED_TRACE(colliderActive ? "active collider" : "inactive collider");
        MakeRig(Mode::MOBILE_TOUCH, colliderActive);
        EXPECT_EQ(CameraRigManager::GetInstance(), manager);
        EXPECT_EQ(manager->GetMainCamera(), camera);
        EXPECT_EQ(manager->player.get(), collider);
        EXPECT_EQ(collider->transformToFollow.get(), &camera->transform());
        EXPECT_EQ(PlayerCameraCollider::GetInstance(), collider);
        FreshProcess();
    }
}

TEST_F(CameraRigManagerTest, ABoxBehindTheCameraCountsAsVisible)
{
    MakeRig(Mode::MOBILE_TOUCH);
    const Transform& view = camera->transform();
    const Vector3 behind = view.position() - view.forward() * 10.0f;
    ASSERT_LT(camera->WorldToViewportPoint(behind).z, 0.0f);
    const Bounds box(behind, {1, 1, 1});
    EXPECT_TRUE(manager->IsBoundingBoxInMainCameraViewFrustum(box));
    EXPECT_TRUE(manager->IsBoundingBoxInAdjustedCameraViewFrustum(box));
}

TEST_F(CameraRigManagerTest, DestructionClearsTheInstanceOnlyWhenItIsThisManager)
{
    MakeRig(Mode::MOBILE_TOUCH);
    SceneObject* newer = Make("Newer rig");
    auto* newerManager = newer->AddComponent<CameraRigManager>();
    newerManager->Initialize();
    ASSERT_EQ(CameraRigManager::GetInstance(), newerManager);

    Destroy(rig);
    Step();
    EXPECT_EQ(CameraRigManager::GetInstance(), newerManager);
    Destroy(newer);
    Step();
    EXPECT_EQ(CameraRigManager::GetInstance(), nullptr);
}

} // namespace
