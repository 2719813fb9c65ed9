#include <gtest/gtest.h>

#include "engine/core/Lifecycle.h"
#include "engine/math/Mathf.h"
#include "game/core/Configuration.h"
#include "game/player/PlayerAvatar.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using Mode = Configuration::CAMERA_CONTROL_MODE;

namespace {

::testing::AssertionResult Near(Vector3 seen, Vector3 expected)
{
    if ((seen - expected).magnitude() < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen (" << seen.x << ", " << seen.y << ", " << seen.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class PlayerAvatarTest : public EngineTest {
protected:
    void TearDown() override
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        EngineTest::TearDown();
    }

    // The rig's shape: the rig (the floor level) 0.5 m up, a camera 1.6 m above it, the avatar a
    // child of the rig 0.3 m right of and 0.8 m in front of its origin.
    PlayerAvatar* MakeRig(Mode mode)
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        Configuration::SetCameraControlMode(mode);
        rig = Make("Rig");
        rig->transform().SetPosition({2, 0.5f, 3});
        camera = Make("Camera", rig);
        camera->transform().SetLocalPosition({0, 1.6f, 0});
        SceneObject* body = Make("Avatar", rig);
        body->transform().SetLocalPosition({0.3f, 0, 0.8f});
        auto* avatar = body->AddComponent<PlayerAvatar>();
        avatar->cameraTransform = &camera->transform();
        avatar->Initialize();
        return avatar;
    }

    SceneObject* rig = nullptr;
    SceneObject* camera = nullptr;
};

TEST_F(PlayerAvatarTest, HeadingFollowsTheCameraAtEveryPitchAndRoll)
{
    struct Case {
        const char* name;
        Vector3 euler;
        float yaw;
    };
    const Case cases[] = {
        {"level", {0, 0, 0}, 0},
        {"turned right", {0, 90, 0}, 90},
        {"turned left", {0, -60, 0}, -60},
        {"pitched down and turned", {30, 45, 0}, 45},
        {"straight down", {90, 0, 0}, 0},
        {"straight down, turned", {90, 120, 0}, 120},
        {"straight up, turned", {-90, -30, 0}, -30},
        {"rolled", {0, 70, 35}, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float yaw = PlayerAvatar::HeadingYaw(Quaternion::Euler(c.euler));
        EXPECT_NEAR(Mathf::DeltaAngle(yaw, c.yaw), 0.0f, 0.05f) << "seen " << yaw;
    }
}

TEST_F(PlayerAvatarTest, StandsOnTheFloorInFrontOfTheCameraOrWaitsHighAbove)
{
    // The walking modes keep it on the floor; the single-finger ones lift it until a plate zone.
    for (Mode mode : {Mode::MOBILE_AR, Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD, Mode::MOBILE_TOUCH, Mode::WINDOWS_MOUSE_ONLY}) {
        SCOPED_TRACE(static_cast<int>(mode));
        PlayerAvatar* avatar = MakeRig(mode);
        EXPECT_EQ(PlayerAvatar::GetInstance(), avatar);
        EXPECT_EQ(avatar->nearAvatarEnabledObject, !Configuration::CameraMovementIsSingleFinger());
        camera->transform().SetLocalRotation(Quaternion::Euler(80, 90, 0)); // looking down, facing +x
        Step();
        const float height = avatar->nearAvatarEnabledObject ? 0.5f : 100.5f;
        // Facing +x, the offset's right (+x) is world -z and its forward (+z) world +x.
        EXPECT_TRUE(Near(avatar->transform().position(), {2 + 0.8f, height, 3 - 0.3f}));
        EXPECT_TRUE(Near(avatar->transform().forward(), {1, 0, 0}));
        FreshProcess();
    }

    // At a plate zone the controller stands it 1 m ahead; moving away lifts it again.
    PlayerAvatar* avatar = MakeRig(Mode::MOBILE_TOUCH);
    avatar->SetAvatarColliderStatus(true, 1.0f);
    Step();
    EXPECT_TRUE(Near(avatar->transform().position(), {2.3f, 0.5f, 4}));
    avatar->SetAvatarColliderStatus(false, 1.0f);
    Step();
    EXPECT_TRUE(Near(avatar->transform().position(), {2.3f, 100.5f, 4}));

    Destroy(avatar->sceneObject());
    Step();
    EXPECT_EQ(PlayerAvatar::GetInstance(), nullptr);
}

} // namespace
