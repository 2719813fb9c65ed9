#include <memory>
#include <string>

#include "engine/core/Screen.h"
#include "engine/gestures/GestureService.h"
#include "engine/physics/Physics.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"
#include "game/core/Constants.h"
#include "game/player/DoorPuzzleZoomZone.h"
#include "game/player/PhysicsObjectInteraction.h"
#include "tests/game/physics/PhysicsFixture.h"

using namespace engine;
using namespace physicstest;
using Mode = Configuration::CAMERA_CONTROL_MODE;
using S = GestureRecognizerState;

// Puts a test's gesture in the place of the interaction's own long press.
struct PhysicsObjectInteractionProbe {
    static void UseLongPress(PhysicsObjectInteraction& i, std::shared_ptr<GestureRecognizer> gesture)
    {
        if (i.longPressGesture_) GestureService::RemoveRecognizer(i.longPressGesture_.get());
        gesture->stateUpdated.Add(&i, &PhysicsObjectInteraction::LongPressStateUpdated);
        i.longPressGesture_ = std::move(gesture);
    }
};

namespace {

class PhysicsObjectInteractionTest : public PhysicsTest {
protected:
    void TearDown() override
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        PhysicsTest::TearDown();
    }

    // A level camera 1 m up at the origin looking along +z, and the interaction aiming at the
    // screen centre.
    PhysicsObjectInteraction* Rig(Mode mode)
    {
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        Configuration::SetCameraControlMode(mode);
        SceneObject* events = Make("Events");
        events->AddComponent<Events>()->Initialize();
        SceneObject* cameraObject = Make("Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform().SetPosition({0, 1, 0});
        camera = cameraObject->AddComponent<Camera>();
        camera->nearClipPlane = 0.05f;
        interaction = Make("Interaction")->AddComponent<PhysicsObjectInteraction>();
        interaction->indirectCenter = {0.5f, 0.5f};
        interaction->Initialize();
        press = std::make_shared<FakeGesture>();
        PhysicsObjectInteractionProbe::UseLongPress(*interaction, press);
        return interaction;
    }

    Vector2 ScreenOf(Vector3 world) const
    {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    bool Tap(Vector2 at)
    {
        tap.Force(S::Ended, 1, at);
        return interaction->TapGestureOnObject(&tap);
    }
    bool Tap(const PhysicsObject& o) { return Tap(ScreenOf(o.transform().position())); }
    static std::string Held() { return WalkQueries::Evaluate("interaction.held", "").value.text; }

    PhysicsObject* Wall(float z)
    {
        SceneObject* wall = Make("Wall");
        wall->transform().SetPosition({0, 1, z + 0.05f});
        wall->AddComponent<BoxCollider>()->size = {40, 40, 0.1f};
        return nullptr;
    }

    Camera* camera = nullptr;
    PhysicsObjectInteraction* interaction = nullptr;
    std::shared_ptr<FakeGesture> press;
    FakeGesture tap;
};

TEST_F(PhysicsObjectInteractionTest, ATapPicksUpCarriesLowInTheCentreAndATapNearItDrops)
{
    Rig(Mode::MOBILE_TOUCH);
    PhysicsObject* crate = Crate("Crate", {0, 1, 3});
    Step();
    EXPECT_EQ(Held(), "none");
    ASSERT_TRUE(Tap(*crate));
    EXPECT_EQ(Held(), "Crate");
    EXPECT_TRUE(crate->objectHeldByPlayer);
    EXPECT_FALSE(crate->myCollider->enabled()) << "the grabbed collider is out of the casts";
    Step(90);
    // 0.6 m out (5 × 0.4² − 0.2) less one step, along the ray through the pick-up point.
    const Ray ray = camera->ScreenPointToRay({0.5f * Screen::width, 0.2f * Screen::height, 0});
    EXPECT_TRUE(Near(crate->transform().position(), camera->transform().position() + ray.direction * 0.59f));
    EXPECT_LT(ScreenOf(crate->transform().position()).y, 0.25f * Screen::height);

    EXPECT_FALSE(Tap({100, 650})) << "a tap far from it goes on to the zoom zones";
    EXPECT_EQ(Held(), "Crate");
    EXPECT_TRUE(Tap(*crate));
    EXPECT_EQ(Held(), "none");
    EXPECT_FALSE(crate->objectHeldByPlayer);
    EXPECT_TRUE(crate->myCollider->enabled());
    EXPECT_FALSE(crate->GetRigidbody()->isKinematic);

    // One that cannot be dropped by hand stays, however near the tap.
    crate->cannotBeManuallyDropped = true;
    ASSERT_TRUE(Tap(*crate));
    Step(60);
    EXPECT_FALSE(Tap(*crate));
    EXPECT_EQ(Held(), "Crate");
}

TEST_F(PhysicsObjectInteractionTest, TheRefusalRules)
{
    Rig(Mode::MOBILE_TOUCH);
    PhysicsObject* pair = Crate("Two fingers", {-1, 1, 3});
    pair->amountFingers = 2;
    PhysicsObject* plate = Volume("Plate", {1, 1, 3}, {0.4f, 0.4f, 0.4f});
    PhysicsObject* away = Crate("Facing away", {0, 1, 3});
    away->maxInteractionAngle = 90; // a lock's part, touchable from in front only: its front faces +z
    PhysicsObject* far = Crate("Far", {2, 1, 12});
    Step();
    EXPECT_FALSE(Tap(*pair)) << "one touch for a two-finger object";
    tap.Force(S::Ended, 2, ScreenOf(pair->transform().position()));
    EXPECT_TRUE(interaction->TapGestureOnObject(&tap));
    interaction->ForceEndInteraction();
    EXPECT_FALSE(Tap(*plate)) << "neither held, touched nor pushed";
    EXPECT_FALSE(Tap(*away));
    EXPECT_FALSE(Tap(*far)) << "beyond the reach";

    // In the single-finger modes the touch-down never picks up; a tap does.
    press->Force(S::Began, 1, ScreenOf(pair->transform().position()));
    EXPECT_FALSE(interaction->GetHitSomething());

    // Nor while a door puzzle or the open door is in view, until the next play space.
    Events::GetInstance()->doorTeleporterBecameVisible.Invoke();
    pair->amountFingers = 1;
    EXPECT_FALSE(Tap(*pair));
    Events::GetInstance()->playerEnterPlaySpace.Invoke(nullptr);
    EXPECT_TRUE(Tap(*pair));
    Events::GetInstance()->leavingCurrentWorld.Invoke();
    EXPECT_EQ(Held(), "none");
}

TEST_F(PhysicsObjectInteractionTest, TheNearestOfTheObjectsUnderTheTouchIsTaken)
{
    Rig(Mode::MOBILE_TOUCH);
    Crate("Behind", {0, 1, 5});
    PhysicsObject* front = Crate("Front", {0, 1, 2.5f});
    Step();
    ASSERT_TRUE(Tap(*front));
    EXPECT_EQ(Held(), "Front");
}

TEST_F(PhysicsObjectInteractionTest, ADoorPuzzleFacingTheCameraShieldsWhatLiesBehindIt)
{
    for (bool facing : {true, false}) {
        SCOPED_TRACE(facing ? "facing" : "seen from behind");
        Rig(Mode::MOBILE_TOUCH);
        interaction->raycastMask = interaction->raycastMask | Constants::LAYERMASK_CAMERA_ZOOM_ZONE;
        SceneObject* zone = Make("Door Puzzle Zone", nullptr, false);
        zone->transform().SetPosition({0, 1, 2});
        if (!facing) zone->transform().SetRotation(Quaternion::Euler(0, 180, 0));
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = {2, 2, 0.2f};
        box->isTrigger = true;
        zone->AddComponent<DoorPuzzleZoomZone>();
        zone->SetActive(true);
        ASSERT_GE(Constants::LAYERINDEX_CAMERA_ZOOM_ZONE, 0);
        PhysicsObject* crate = Crate("Crate", {0, 1, 3});
        AddHighlight(*crate, Color::white);
        Step(2);
        EXPECT_TRUE(crate->highlightObject->activeSelf()) << "highlighting looks through it";
        EXPECT_EQ(Tap(*crate), !facing);
        FreshProcess();
    }
}

TEST_F(PhysicsObjectInteractionTest, ATapPushesAwayFromTheCameraWithoutATouchHeld)
{
    for (float multiplier : {1.0f, 0.0f}) {
        SCOPED_TRACE(multiplier);
        Rig(Mode::MOBILE_TOUCH);
        PhysicsObject* ball = Crate("Ball", {1, 0.5f, 3});
        ball->canBeHeldByPlayer = false;
        ball->canTapToPush = true;
        ball->tapForceMultiplier = multiplier;
        Step();
        EXPECT_TRUE(Tap(*ball)) << "the tap is used either way";
        EXPECT_FALSE(interaction->GetHitSomething());
        StepPhysics();
        Vector3 v = ball->GetRigidbody()->velocity();
        if (multiplier == 0.0f) {
            EXPECT_TRUE(Near(v, Vector3::zero));
        } else {
            EXPECT_NEAR(v.y, 0.0f, 1e-3f) << "pushed level";
            EXPECT_GT(Vector3::Dot(v, Vector3{1, 0, 3}.normalized()), 0.9f * v.magnitude());
            EXPECT_NEAR(v.magnitude(), 10.0f, 0.1f); // tapForce 10 as an impulse on 1 kg
        }
        FreshProcess();
    }
}

TEST_F(PhysicsObjectInteractionTest, ALockPartHearsTheTouchFromDownToUp)
{
    Rig(Mode::MOBILE_TOUCH);
    PhysicsObject* handle = Crate("Handle", {0, 1, 2});
    handle->canBeHeldByPlayer = false;
    handle->canBeInteractedWithByPlayer = true;
    std::string seen;
    handle->onPlayerInteractionBegin.Add(handle, [&](GestureRecognizer*) { seen += "b"; });
    handle->onPlayerInteractionExecute.Add(handle, [&](GestureRecognizer*) { seen += "x"; });
    handle->onPlayerInteractionEnd.Add(handle, [&](GestureRecognizer* g) { seen += g ? "e" : "f"; });
    Step();
    const Vector2 at = ScreenOf(handle->transform().position());
    press->Force(S::Began, 1, at);
    ASSERT_TRUE(interaction->GetHitSomething());
    press->Force(S::Executing, 1, at + Vector2{10, 0});
    press->Force(S::Executing, 1, at + Vector2{20, 0});
    press->Force(S::Ended, 1, at + Vector2{20, 0});
    EXPECT_EQ(seen, "bxxe");
    EXPECT_FALSE(interaction->GetHitSomething());
    EXPECT_FALSE(handle->IsBeingInteractedWithByPlayer());
    // The tap the same lift makes is that touch, used already: no second hit that would make
    // the next touch-down find the interaction busy.
    EXPECT_TRUE(Tap(at));
    EXPECT_EQ(seen, "bxxe");
    EXPECT_FALSE(interaction->GetHitSomething());
    Step();

    press->Force(S::Began, 1, at);
    handle->ForceEndInteraction(); // a lock taking the part over
    EXPECT_EQ(seen, "bxxebf");
    EXPECT_FALSE(interaction->GetHitSomething());
}

TEST_F(PhysicsObjectInteractionTest, HoldDistanceKeepsClearOfTheCameraAndOfWalls)
{
    Rig(Mode::MOBILE_TOUCH);
    EXPECT_FLOAT_EQ(interaction->HoldDistance(0.4f, 0.05f), 0.6f);
    EXPECT_FLOAT_EQ(interaction->HoldDistance(0.1f, 0.05f), 0.1f) << "5·b² − b/2 is 0: the near plane plus half the size";
    EXPECT_FLOAT_EQ(interaction->HoldDistance(0.02f, 0.05f), 0.06f);
    EXPECT_FLOAT_EQ(interaction->HitCheckStep(5.0f), 0.01f);
    EXPECT_FLOAT_EQ(interaction->HitCheckStep(500.0f), 0.5f);

    struct Case {
        const char* name;
        float size;
        float wallAt; // 0: none
        bool childCollider;
        float expected;
    };
    const Case cases[] = {
        {"open space", 0.4f, 0, false, 0.59f},
        {"with a collider of its own on a child", 0.4f, 0, true, 0.59f},
        {"small", 0.1f, 0, false, 0.1f},
        {"a wall 0.5 m ahead", 0.4f, 0.5f, false, 0.29f},
        {"a wall at the near plane", 0.4f, 0.1f, false, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig(Mode::MOBILE_TOUCH);
        interaction->touchPickUpScreenPosY = 0.5f; // straight ahead
        PhysicsObject* crate = Crate("Crate", {0, 1, 2}, c.size);
        if (c.childCollider) {
            SceneObject* lid = Make("Lid", crate->sceneObject());
            lid->AddComponent<BoxCollider>()->size = {c.size, c.size, c.size};
        }
        if (c.wallAt > 0) Wall(c.wallAt);
        Step();
        ASSERT_TRUE(Tap(*crate));
        Step(60); // there by now, so its own colliders are where the fit test looks
        EXPECT_NEAR(crate->GetTargetGlobalPosition().z, c.expected, 0.011f);
        EXPECT_NEAR(crate->GetTargetGlobalPosition().y, 1.0f, 1e-3f);
        FreshProcess();
    }

    // Steps that never end the loop are replaced, with a warning.
    Rig(Mode::MOBILE_TOUCH);
    interaction->hitCheckStepping = 0;
    interaction->maxHitCheckingSteps = -3;
    interaction->Initialize();
    EXPECT_FLOAT_EQ(interaction->hitCheckStepping, 0.01f);
    EXPECT_FLOAT_EQ(interaction->maxHitCheckingSteps, 1000.0f);
}

TEST_F(PhysicsObjectInteractionTest, AScalableObjectGrowsWithItsCarryDistance)
{
    struct Case {
        float wallAt;
        float expectedScale; // of the grab scale
    };
    // Grabbed at 2 m; amplification d / (2 × 5) clamped to 1..1.5.
    // Each a little less: the fit pulls the grown box back off the wall.
    const Case cases[] = {{6, 2.98f}, {20, 14.94f}, {100, 1.0f} /* 75: beyond scalingMax, unchanged */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallAt);
        Rig(Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD);
        PhysicsObject* box = Crate("Box", {0, 1, 2}, 0.01f);
        box->supportScaling = true;
        Wall(c.wallAt);
        Step();
        const Vector2 centre{0.5f * Screen::width, 0.5f * Screen::height};
        press->Force(S::Began, 1, centre);
        ASSERT_TRUE(interaction->GetHitSomething());
        press->Force(S::Executing, 1, centre);
        EXPECT_NEAR(box->GetTargetLocalScale().x, c.expectedScale, 0.02f);
        FreshProcess();
    }
}

TEST_F(PhysicsObjectInteractionTest, TheDropRadiusFollowsTheObjectsSizeOnScreen)
{
    struct Case {
        const char* name;
        float size;
        float z;
        float radius;
        bool colliderOnChild = false; // the bounds then come from the collider that was hit
    };
    const Case cases[] = {{"small and far", 0.1f, 8, 25},
                          {"large and near", 1.0f, 1.2f, 100},
                          {"large and near, its collider on a child", 1.0f, 1.2f, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig(Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD);
        PhysicsObject* crate = Crate("Crate", {0, 1, c.z}, c.size);
        if (c.colliderOnChild) {
            SceneObject* shell = Make("Shell", crate->sceneObject());
            shell->AddComponent<BoxCollider>()->size = {c.size, c.size, c.size};
            Destroy(crate->GetComponent<BoxCollider>());
            Step();
        }
        Step();
        const Vector2 at = ScreenOf(crate->transform().position());
        press->Force(S::Began, 1, at);
        ASSERT_TRUE(interaction->GetHitSomething());
        EXPECT_FALSE(Tap(at + Vector2{c.radius + 2, 0}));
        EXPECT_FLOAT_EQ(interaction->dropPickUpRadius, c.radius);
        EXPECT_TRUE(Tap(at + Vector2{c.radius - 2, 0}));
        FreshProcess();
    }
}

TEST_F(PhysicsObjectInteractionTest, TheThrowIsTheSameAtAnyFrameRate)
{
    // The camera slides right at 1 m/s while carrying: the throw follows that motion, not the
    // frame time.
    Vector3 seen[2];
    const float rates[2] = {30.0f, 120.0f};
    for (int i = 0; i < 2; ++i) {
        Rig(Mode::MOBILE_TOUCH);
        PhysicsObject* crate = Crate("Crate", {0, 1, 3});
        Step();
        ASSERT_TRUE(Tap(*crate));
        const float dt = 1.0f / rates[i];
        for (int frame = 0; frame < static_cast<int>(rates[i]); ++frame) {
            camera->transform().SetPosition(camera->transform().position() + Vector3{dt, 0, 0});
            Step(1, dt);
        }
        seen[i] = interaction->hitVelocity;
        FreshProcess();
    }
    EXPECT_NEAR(seen[0].x, 1.0f / 3600, 1e-6f);
    EXPECT_NEAR(seen[1].x, seen[0].x, 1e-6f);
}

TEST_F(PhysicsObjectInteractionTest, TheAimPointLightsWhatCanBeTouched)
{
    for (Mode mode : {Mode::MOBILE_TOUCH, Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD}) {
        const bool all = mode == Mode::MOBILE_TOUCH; // the single-finger modes light every one
        SCOPED_TRACE(all ? "every one" : "the nearest");
        Rig(mode);
        PhysicsObject* near = Crate("Near", {0, 1, 2});
        PhysicsObject* far = Crate("Far", {0, 1, 4});
        PhysicsObject* plate = Volume("Plate", {0, 1, 6}, {0.4f, 0.4f, 0.4f});
        for (PhysicsObject* o : {near, far, plate}) AddHighlight(*o, Color::white);
        int begins = 0;
        near->onPlayerHighlightBegin.Add(near, [&] { ++begins; });
        Step(10);
        EXPECT_TRUE(near->highlightObject->activeSelf());
        EXPECT_EQ(far->highlightObject->activeSelf(), all);
        EXPECT_FALSE(plate->highlightObject->activeSelf());
        EXPECT_EQ(begins, 1) << "lit once, not again every frame";
        near->transform().SetPosition({3, 1, 2});
        Step(2);
        EXPECT_FALSE(near->highlightObject->activeSelf());
        FreshProcess();
    }
}

TEST_F(PhysicsObjectInteractionTest, AnObjectDestroyedWhileHeldEndsTheHit)
{
    Rig(Mode::MOBILE_TOUCH);
    PhysicsObject* crate = Crate("Crate", {0, 1, 3});
    int ends = 0;
    crate->onPlayerPickUpEnd.Add(crate, [&] { ++ends; });
    Step();
    ASSERT_TRUE(Tap(*crate));
    Destroy(crate->sceneObject());
    Step(3);
    EXPECT_EQ(Held(), "none");
    EXPECT_FALSE(interaction->GetHitSomething());
    EXPECT_EQ(ends, 1);
}

} // namespace
