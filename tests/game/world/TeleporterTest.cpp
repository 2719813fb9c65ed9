#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Configuration.h"
#include "game/player/PlayerCameraCollider.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using Crossing = Teleporter::Crossing;

namespace {

::testing::AssertionResult Near(Vector3 seen, Vector3 expected, float within = 1e-3f)
{
    if ((seen - expected).magnitude() < within) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen (" << seen.x << ", " << seen.y << ", " << seen.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Two play spaces, "0" at the origin and "1" further on and turned, each with a portal shaped
// as the Desert's are: two side frames facing through the doorway, a view surface and an
// inactive camera under each. The rig is the real one's shape: a camera with the camera
// collider on it.
class TeleporterTest : public EngineTest {
protected:
    static constexpr float kFixed = 0.02f; // one physics step per frame

    void SetUp() override
    {
        EngineTest::SetUp();
        Configure();
    }
    void Configure()
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        Configuration::SetCameraControlMode(CameraRigManager::CAMERA_CONTROL_MODE::MOBILE_TOUCH);
        Configuration::SetTeleporterScale(1.0f);
    }
    // A fresh engine for the next case of a loop.
    void Restart()
    {
        material_.reset();
        FreshProcess();
        Configure();
    }
    void TearDown() override
    {
        material_.reset();
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        EngineTest::TearDown();
    }

    // The portal is built inactive and woken once its fields are set, as a scene load does.
    Teleporter* MakePortal(SceneObject* parent, const std::string& name, Teleporter* destination = nullptr,
                           bool mirror = false, bool afterTeleport = false)
    {
        SceneObject* object = Make(name, parent, false);
        auto* t = object->AddComponent<Teleporter>();
        t->colliderSize = {1.0f, 2.0f};
        t->colliderSizeZ = 0.2f;
        t->teleportThresholdNear = 0.1f;
        t->teleportThresholdFar = 0.5f;
        t->angleThreshold = 45.0f;
        // Each side counts only for a player facing through it: walking in, the player passes
        // the slab of the side behind them first.
        t->forwardMustFaceToTeleport = t->backMustFaceToTeleport = true;
        t->mirror = mirror;
        t->initializeDestinationsAfterTeleport = afterTeleport;
        t->forwardDestination = destination;
        t->backDestination = destination;
        for (const bool forward : {true, false}) {
            SceneObject* side = Make(forward ? "Side Forward" : "Side Back", object);
            side->transform().SetLocalRotation(Quaternion::Euler(0, forward ? 0.0f : 180.0f, 0));
            SceneObject* view = Make(forward ? "View Forward" : "View Back", side, false);
            view->transform().SetLocalRotation(Quaternion::Euler(-90, 0, 0));
            auto* renderer = view->AddComponent<MeshRenderer>();
            renderer->SetSharedMaterial(portalMaterial());
            auto* camera = Make(forward ? "Camera Forward" : "Camera Back", side, false)->AddComponent<Camera>();
            (forward ? t->parentForward : t->parentBack) = &side->transform();
            (forward ? t->viewForward : t->viewBack) = renderer;
            (forward ? t->cameraForward : t->cameraBack) = camera;
        }
        object->SetActive(true);
        return t;
    }

    Material* portalMaterial()
    {
        if (!material_) material_ = std::make_unique<Material>(Shader::Find("Portal"));
        return material_.get();
    }

    PlaySpace* MakePlaySpace(const std::string& name, Vector3 position, float yaw)
    {
        SceneObject* object = Make(name);
        object->transform().SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
        return object->AddComponent<PlaySpace>();
    }

    // "0" leads to "1" on both sides, "1" back to "0"; the first frame's Start switches both
    // portals off, as play spaces do.
    void MakeChain()
    {
        from = MakePlaySpace("0", {0, 0, 0}, 0);
        to = MakePlaySpace("1", {4, 0, 12}, 35);
        arrival = MakePortal(to->sceneObject(), "Portal");
        source = MakePortal(from->sceneObject(), "Portal", arrival);
        arrival->SetForwardDestination(source);
        arrival->SetBackDestination(source);
        arrival->SetupDestinations();
        from->doorTeleporterOutgoing = source;
        from->nextPlaySpace = to;
        to->doorTeleporterOutgoing = arrival;
        Step(1, kFixed);
    }

    // The rig stands at play space "0" with its camera at `local`, turned by `yaw`.
    void MakeRig(Vector3 local, float yaw)
    {
        rig = Make("Rig");
        manager = rig->AddComponent<CameraRigManager>();
        SceneObject* cameraObject = Make("Camera", rig);
        cameraObject->tag = "MainCamera";
        eye = cameraObject->AddComponent<Camera>();
        eye->fieldOfView = 50.0f;
        manager->mainCamera = eye;
        SceneObject* colliderObject = Make("Collider", cameraObject);
        colliderObject->AddComponent<SphereCollider>()->radius = 0.1f;
        auto* body = colliderObject->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        colliderObject->AddComponent<PlayerCameraCollider>();
        manager->Initialize();
        eye->transform().SetLocalPositionAndRotation(local, Quaternion::Euler(0, yaw, 0));
    }

    // Walks the camera along its rig-local z, a step a frame, until the play space changes.
    int WalkUntilCurrentIs(const PlaySpace* target, float fromZ, float step, int limit = 60)
    {
        Transform& camera = eye->transform();
        for (int i = 0; i < limit; ++i) {
            if (PlaySpace::GetCurrentPlaySpace() == target) return i;
            const Vector3 p = camera.localPosition();
            camera.SetLocalPosition({p.x, p.y, fromZ + step * static_cast<float>(i)});
            Step(1, kFixed);
        }
        return -1;
    }

    std::unique_ptr<Material> material_;
    PlaySpace* from = nullptr;
    PlaySpace* to = nullptr;
    Teleporter* source = nullptr;
    Teleporter* arrival = nullptr;
    SceneObject* rig = nullptr;
    CameraRigManager* manager = nullptr;
    Camera* eye = nullptr;
};

TEST_F(TeleporterTest, ViewTexturesAreMultiplesOfSixteenDividedByDownScale)
{
    struct Case {
        int screen, downScale, expected;
    } cases[] = {
        {1080, 1, 1072}, {1080, 2, 528}, {1920, 3, 640}, {720, 4, 176},
        {10, 1, 16},     {40, 8, 16},    {0, 1, 16},
        {1080, 0, 1072}, // below 1 counts as 1 instead of dividing by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(Teleporter::ScaledTextureSize(c.screen, c.downScale), c.expected) << c.screen << " / " << c.downScale;
}

// The slab between near (0.1) and far (0.5) on either side of the doorway; the must-face test
// against each side's frame, which faces through the doorway from that side.
TEST_F(TeleporterTest, ACrossingCountsInsideTheSlabFacingThroughWhenAsked)
{
    MakeChain();
    source->SetForwardDestinationEnabled(true);
    source->SetBackDestinationEnabled(true);
    SceneObject* player = Make("Player");
    struct Case {
        const char* what;
        float z, yaw, pitch;
        bool mustFace;
        Crossing expected;
    } cases[] = {
        {"in front, inside the slab", 0.3f, 0, 0, false, Crossing::Forward},
        {"in front, beyond far", 0.6f, 0, 0, false, Crossing::None},
        {"in front, before near", 0.05f, 0, 0, false, Crossing::None},
        {"behind, inside the slab", -0.3f, 180, 0, false, Crossing::Back},
        {"behind, beyond far", -0.6f, 180, 0, false, Crossing::None},
        {"behind, before near", -0.05f, 180, 0, false, Crossing::None},
        {"tilted within the angle threshold", 0.3f, 0, 40, false, Crossing::Forward},
        {"tilted beyond the angle threshold", 0.3f, 0, 50, false, Crossing::None},
        {"in front, facing 89 degrees off", 0.3f, 89, 0, true, Crossing::Forward},
        {"in front, facing 91 degrees off", 0.3f, 91, 0, true, Crossing::None},
        {"in front, facing back, not asked to face", 0.3f, 180, 0, false, Crossing::Forward},
        {"behind, facing 89 degrees off", -0.3f, 180 - 89, 0, true, Crossing::Back},
        {"behind, facing 91 degrees off", -0.3f, 180 - 91, 0, true, Crossing::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->forwardMustFaceToTeleport = source->backMustFaceToTeleport = c.mustFace;
        player->transform().SetPositionAndRotation({0.2f, 1.5f, c.z}, Quaternion::Euler(c.pitch, c.yaw, 0));
        EXPECT_EQ(source->TestCrossing(player->transform()), c.expected);
    }
    // A side switched off carries nobody.
    source->forwardMustFaceToTeleport = false;
    source->SetForwardDestinationEnabled(false);
    player->transform().SetPositionAndRotation({0, 1.5f, 0.3f}, Quaternion::identity);
    EXPECT_EQ(source->TestCrossing(player->transform()), Crossing::None);
}

// Walking the camera through the forward side carries the rig to play space "1" with the
// camera where it stood relative to the play space; the arrival then waits 50 physics steps
// before the player, still in the slab of "1"'s portal, can cross back.
TEST_F(TeleporterTest, CrossingCarriesThePlayerAndTheArrivalWaitsBeforeCrossingBack)
{
    MakeChain();
    MakeRig({0, 1.5f, -1.0f}, 0); // before the doorway, looking through it
    from->PlayerEnter();
    source->SetForwardDestinationEnabled(true);
    source->SetBackDestinationEnabled(true);
    arrival->SetForwardDestinationEnabled(true);
    Log::ClearRecord();

    ASSERT_GE(WalkUntilCurrentIs(to, -1.03f, 0.05f), 0);
    EXPECT_EQ(Log::CountContaining("Teleported forward: 0 -> 1"), 1);
    EXPECT_FALSE(source->forwardEnabled);
    EXPECT_FALSE(source->backEnabled);
    EXPECT_TRUE(arrival->WaitingForPlayerExit());
    EXPECT_FALSE(arrival->viewForward->enabled()); // the doorway the player stands in shows no view
    EXPECT_TRUE(Near(rig->transform().position(), to->transform().position()));
    const Vector3 local = eye->transform().localPosition();
    EXPECT_GT(local.z, 0.1f);
    EXPECT_LT(local.z, 0.5f); // in the slab of "1"'s forward side, which leads back

    int steps = 0;
    while (PlaySpace::GetCurrentPlaySpace() == to && steps < 80) {
        Step(1, kFixed);
        ++steps;
    }
    EXPECT_GE(steps, 50);
    EXPECT_LE(steps, 53);
    EXPECT_EQ(Log::CountContaining("Teleported forward: 1 -> 0"), 1);
}

// Through either side, walking the way it faces; the arrival stops waiting as soon as the
// player leaves its doorway.
TEST_F(TeleporterTest, EitherSideCarriesThePlayerAndLeavingTheDoorwayEndsTheWait)
{
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        MakeChain();
        MakeRig({0, 1.5f, forward ? -1.0f : 1.0f}, forward ? 0.0f : 180.0f);
        from->PlayerEnter();
        source->SetForwardDestinationEnabled(true);
        source->SetBackDestinationEnabled(true);
        Log::ClearRecord();
        ASSERT_GE(WalkUntilCurrentIs(to, forward ? -1.03f : 1.03f, forward ? 0.05f : -0.05f), 0);
        EXPECT_EQ(Log::CountContaining(forward ? "Teleported forward: 0 -> 1" : "Teleported back: 0 -> 1"), 1);
        Step(2, kFixed); // the collider follows the camera into the arrival's doorway
        ASSERT_TRUE(arrival->WaitingForPlayerExit());

        eye->transform().SetLocalPosition({0, 1.5f, forward ? 2.0f : -2.0f}); // well out of the doorway
        Step(2, kFixed);
        EXPECT_FALSE(arrival->WaitingForPlayerExit());
        EXPECT_LT(arrival->amountFramesWaitingForExit, 5);
        EXPECT_TRUE(arrival->viewForward->enabled());
        Restart();
    }
}

// Each side's texture goes to the destination's camera of the same side, or of the other side
// when the source mirrors; switching the side switches that camera and gives it the main
// camera's field of view. The camera copies the player's pose relative to the source side,
// mirrored only when its own portal mirrors.
TEST_F(TeleporterTest, TheCameraThatRendersIsChosenByMirrorAndCopiesThePose)
{
    for (const bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirror" : "plain");
        from = MakePlaySpace("0", {0, 0, 0}, 0);
        to = MakePlaySpace("1", {4, 0, 12}, 35);
        arrival = MakePortal(to->sceneObject(), "Portal", nullptr, mirror);
        source = MakePortal(from->sceneObject(), "Portal", arrival, mirror);
        MakeRig({0.3f, 1.5f, 2.0f}, 200);
        Camera* forwardCamera = mirror ? arrival->cameraBack.get() : arrival->cameraForward.get();
        Camera* backCamera = mirror ? arrival->cameraForward.get() : arrival->cameraBack.get();
        EXPECT_EQ(source->RenderingCamera(true), forwardCamera);
        EXPECT_EQ(source->RenderingCamera(false), backCamera);
        EXPECT_EQ(forwardCamera->targetTexture.get(), source->ViewTexture(true));
        EXPECT_EQ(backCamera->targetTexture.get(), source->ViewTexture(false));
        EXPECT_EQ(source->viewForward->sharedMaterial()->GetTexture("_Texture"), source->ViewTexture(true));
        // The views are pictures of a world: nearer surfaces must hide farther ones.
        EXPECT_EQ(source->ViewTexture(true)->depth(), 24);

        source->SetForwardDestinationEnabled(false);
        EXPECT_FALSE(forwardCamera->sceneObject()->activeSelf());
        EXPECT_TRUE(backCamera->sceneObject()->activeSelf());
        source->SetForwardDestinationEnabled(true);
        EXPECT_TRUE(forwardCamera->sceneObject()->activeSelf());
        EXPECT_FLOAT_EQ(forwardCamera->fieldOfView, 50.0f);

        // The back side's view: the player stands beyond the doorway, looking back through it,
        // put there in a late update that runs after the portals' (as the player controller's).
        struct LateMover : Component {
            void LateUpdate() override { transform().SetLocalPosition(transform().localPosition() + Vector3{0.1f, 0, 0}); }
        };
        eye->sceneObject()->AddComponent<LateMover>();
        Step(1, kFixed);
        // The forward side's surface cannot be seen from there: its camera does not draw.
        EXPECT_FALSE(forwardCamera->enabled());
        EXPECT_TRUE(backCamera->enabled());
        const Vector3 seen = source->parentBack->InverseTransformPoint(eye->transform().position());
        const Vector3 copied = backCamera->transform().localPosition();
        const Vector3 yawOf = (Quaternion::Inverse(source->parentBack->rotation()) * eye->transform().rotation()).eulerAngles();
        const Vector3 yawCopied = backCamera->transform().localEulerAngles();
        if (mirror) {
            EXPECT_TRUE(Near(copied, {-seen.x, seen.y, seen.z}));
            EXPECT_NEAR(std::remainder(yawCopied.y + yawOf.y, 360.0f), 0.0f, 0.05f);
        } else {
            EXPECT_TRUE(Near(copied, seen));
            EXPECT_NEAR(std::remainder(yawCopied.y - yawOf.y, 360.0f), 0.0f, 0.05f);
            // Nothing nearer than the doorway, less half a metre, is drawn.
            EXPECT_NEAR(backCamera->nearClipPlane, Vector3(seen.x, 0, seen.z).magnitude() - 0.5f, 1e-3f);
        }
        Restart();
    }
}

// Running the set-up again (a new destination) lets the old camera go and releases the old
// textures; destroying the portal does the same; with initializeDestinationsAfterTeleport no
// camera draws for the portal before the player has arrived at it.
TEST_F(TeleporterTest, SetupDestinationsTwiceDetachesAndReleasesFirst)
{
    MakeChain();
    source->SetForwardDestinationEnabled(true);
    Camera* oldCamera = arrival->cameraForward.get();
    Ref<RenderTexture> oldTexture(source->ViewTexture(true));
    ASSERT_TRUE(oldTexture);
    ASSERT_EQ(oldCamera->targetTexture.get(), oldTexture.get());
    ASSERT_TRUE(oldCamera->sceneObject()->activeSelf());

    Teleporter* elsewhere = MakePortal(MakePlaySpace("2", {-8, 0, 20}, 0)->sceneObject(), "Portal");
    source->SetForwardDestination(elsewhere);
    source->SetupDestinations();
    EXPECT_TRUE(oldTexture.IsNone());
    EXPECT_FALSE(oldCamera->targetTexture);
    EXPECT_FALSE(oldCamera->sceneObject()->activeSelf()); // else it would draw onto the screen
    EXPECT_EQ(source->RenderingCamera(true), elsewhere->cameraForward.get());
    EXPECT_EQ(elsewhere->cameraForward->targetTexture.get(), source->ViewTexture(true));
    EXPECT_EQ(source->viewForward->sharedMaterial()->GetTexture("_Texture"), source->ViewTexture(true));
    EXPECT_EQ(elsewhere->viewPointForward.get(), source->parentForward.get());
    // The back side still leads to "1" and was hooked up afresh.
    EXPECT_EQ(arrival->cameraBack->targetTexture.get(), source->ViewTexture(false));

    Camera* backCamera = arrival->cameraBack.get();
    Destroy(source->sceneObject());
    Step(1, kFixed);
    EXPECT_FALSE(backCamera->targetTexture);
    EXPECT_FALSE(backCamera->sceneObject()->activeSelf());
    EXPECT_FALSE(elsewhere->cameraForward->sceneObject()->activeSelf());

    Teleporter* late = MakePortal(MakePlaySpace("3", {8, 0, 30}, 0)->sceneObject(), "Portal", elsewhere, false, true);
    EXPECT_EQ(late->RenderingCamera(true), nullptr);
    EXPECT_FALSE(elsewhere->cameraForward->targetTexture);
    late->SetPlayerTeleportedHere(nullptr);
    EXPECT_EQ(late->RenderingCamera(true), elsewhere->cameraForward.get());
}

// A destination outside any play space is refused once, not at every physics step the
// player stands in the slab; so is a forced teleport with nowhere to go.
TEST_F(TeleporterTest, ADestinationWithoutAPlaySpaceIsRefusedWithOneLine)
{
    from = MakePlaySpace("0", {0, 0, 0}, 0);
    Teleporter* stray = MakePortal(Make("Loose"), "Stray Portal");
    source = MakePortal(from->sceneObject(), "Portal", stray);
    MakeRig({0, 1.5f, 0.15f}, 0); // standing in the forward slab
    from->PlayerEnter();
    source->SetForwardDestinationEnabled(true);
    Log::ClearRecord();
    Step(20, kFixed);
    EXPECT_EQ(Log::CountContaining("is in no play space"), 1);
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), from);
    EXPECT_TRUE(source->forwardEnabled);

    Teleporter* nowhere = MakePortal(from->sceneObject(), "Dead End");
    nowhere->ForceTeleportForward();
    EXPECT_EQ(Log::CountContaining("\"Dead End\": no forward destination"), 1);
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), from);
}

TEST_F(TeleporterTest, SettingsThePortalCannotUseAreErrorsAndAnUncrossablePortalAWarning)
{
    using Settings = Teleporter::Settings;
    auto fields = [](const Settings& s) {
        std::vector<std::string> out;
        for (const Teleporter::SettingsProblem& p : Teleporter::CheckSettings(s))
            out.push_back((p.error ? "error " : "warning ") + p.field);
        return out;
    };
    using Fields = std::vector<std::string>;
    const Settings good{2, 4, 24, 0.0f, 0.2f, 45.0f, true};
    EXPECT_EQ(fields(good), Fields{});
    Settings s = good;
    s.downScale = 0;
    EXPECT_EQ(fields(s), Fields{"error downScale"});
    s = good;
    s.antiAlising = 3;
    EXPECT_EQ(fields(s), Fields{"error antiAlising"});
    for (int depth : {0, 16, 32}) {
        s = good;
        s.depthBuffer = depth;
        EXPECT_EQ(fields(s), Fields{}) << depth;
    }
    s.depthBuffer = 8;
    EXPECT_EQ(fields(s), Fields{"error depthBuffer"});
    // The defaults: no slab and no tilt allowed. Only a portal that leads somewhere is warned about.
    s = Settings{};
    EXPECT_EQ(fields(s), Fields{});
    s.hasDestination = true;
    EXPECT_EQ(fields(s), (Fields{"warning teleportThresholdFar", "warning angleThreshold"}));
}

} // namespace
