#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Lifecycle.h"
#include "engine/data/Content.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/player/PlayerCameraCollider.h"
#include "game/world/CameraRigManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

using namespace engine;
using namespace enginetest;

namespace {

::testing::AssertionResult Near(Vector3 seen, Vector3 expected)
{
    if ((seen - expected).magnitude() < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen (" << seen.x << ", " << seen.y << ", " << seen.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class PlayerCameraColliderTest : public EngineTest {
protected:
    static constexpr float kFixed = 0.02f; // one physics step per frame
    static constexpr Vector3 kOffset{0, 0.1f, -0.2f};

    void SetUp() override
    {
        EngineTest::SetUp();
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        Configuration::SetCameraControlMode(CameraRigManager::CAMERA_CONTROL_MODE::MOBILE_TOUCH);
    }
    void TearDown() override
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        EngineTest::TearDown();
    }

    // The rig's shape: a camera 1.6 m up under the rig, the collider (a kinematic trigger
    // sphere) just behind it under the camera. The rig manager initialises the collider, after
    // the rig has been made persistent when asked, as the rig's loader does.
    void MakeRig(bool usePhysicsStep, bool persistent = false)
    {
        rig = Make("Rig");
        rig->transform().SetPosition({2, 0, 3});
        manager = rig->AddComponent<CameraRigManager>();
        cameraObject = Make("Camera", rig);
        cameraObject->transform().SetLocalPosition({0, 1.6f, 0});
        manager->mainCamera = cameraObject->AddComponent<Camera>();
        SceneObject* colliderObject = Make("Collider", cameraObject);
        colliderObject->transform().SetLocalPosition(kOffset);
        colliderObject->AddComponent<SphereCollider>()->isTrigger = true;
        auto* body = colliderObject->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        collider = colliderObject->AddComponent<PlayerCameraCollider>();
        collider->usePhysicsStep = usePhysicsStep;
        if (persistent) DontDestroyOnLoad(rig);
        manager->Initialize();
    }

    SceneObject* rig = nullptr;
    CameraRigManager* manager = nullptr;
    SceneObject* cameraObject = nullptr;
    PlayerCameraCollider* collider = nullptr;
};

TEST_F(PlayerCameraColliderTest, FollowsTheCameraAtEachPhysicsStepKeepingItsOffset)
{
    MakeRig(true);
    EXPECT_TRUE(Near(collider->originalLocalPosition, kOffset));
    EXPECT_EQ(collider->myRigidbody.get(), collider->GetComponent<Rigidbody>());
    Transform& camera = cameraObject->transform();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        rig->transform().SetPosition(rig->transform().position() + Vector3{0.3f, 0, 0.1f});
        camera.SetLocalRotation(Quaternion::Euler(10.0f * i, 25.0f * i, 0));
        Step(1, kFixed);
        EXPECT_TRUE(Near(collider->transform().position(), camera.position() + camera.rotation() * kOffset));
        EXPECT_LT(Quaternion::Angle(collider->transform().rotation(), camera.rotation()), 0.05f);
    }
}

TEST_F(PlayerCameraColliderTest, DetachesFromTheRigOnlyWhenFollowingByPhysicsSteps)
{
    for (bool usePhysicsStep : {true, false}) {
        SCOPED_TRACE(usePhysicsStep ? "physics step" : "hierarchy");
        MakeRig(usePhysicsStep);
        const Vector3 expected = Vector3{2, 1.6f, 3} + kOffset;
        EXPECT_TRUE(Near(collider->transform().position(), expected)); // the world pose is kept
        EXPECT_EQ(collider->transform().parent(), usePhysicsStep ? nullptr : &cameraObject->transform());
        // Between steps only a riding collider moves with the rig.
        rig->transform().SetPosition({7, 0, 3});
        EXPECT_TRUE(Near(collider->transform().position(), usePhysicsStep ? expected : expected + Vector3{5, 0, 0}));
        FreshProcess();
    }
}

TEST_F(PlayerCameraColliderTest, PrepareForResetHandsTheDetachedColliderToTheActiveScene)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir / "scenes/World.json") << R"({"name": "World", "objects": [{"name": "Floor"}]})";
    for (bool usePhysicsStep : {true, false}) {
        SCOPED_TRACE(usePhysicsStep ? "detached" : "riding along");
        Content::SetRoot(dir.str()); // each fresh start puts the built-in folder back
        SceneManager::SetBuildList({{"World", "scenes/World.json"}});
        ASSERT_TRUE(SceneManager::LoadSceneNow(0));
        MakeRig(usePhysicsStep, true);
        const int persistent = SceneManager::persistentScene().handle;
        // Detached from a persistent rig, the collider stays persistent until it is handed over.
        ASSERT_EQ(collider->sceneObject()->sceneHandle(), persistent);

        manager->PrepareForReset();
        EXPECT_EQ(collider->sceneObject()->sceneHandle(),
                  usePhysicsStep ? SceneManager::GetActiveScene().handle : persistent);

        Ref<PlayerCameraCollider> colliderRef(collider);
        Ref<SceneObject> rigRef(rig);
        SceneManager::LoadScene("World");
        Step();
        EXPECT_EQ(colliderRef.IsNone(), usePhysicsStep);
        EXPECT_TRUE(rigRef);
        FreshProcess();
    }
}

TEST_F(PlayerCameraColliderTest, DestructionClearsTheInstanceOnlyWhenItIsThisCollider)
{
    MakeRig(true);
    PlayerCameraCollider* older = collider;
    SceneObject* newerObject = Make("Newer collider");
    auto* newer = newerObject->AddComponent<PlayerCameraCollider>();
    newer->Initialize(cameraObject->transform());
    ASSERT_EQ(PlayerCameraCollider::GetInstance(), newer);

    Destroy(older->sceneObject());
    Step();
    EXPECT_EQ(PlayerCameraCollider::GetInstance(), newer);
    Destroy(newerObject);
    Step();
    EXPECT_EQ(PlayerCameraCollider::GetInstance(), nullptr);
}

} // namespace
