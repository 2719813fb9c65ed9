#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/gestures/GestureService.h"
#include "engine/gestures/ScaleGestureRecognizer.h"
#include "engine/core/Screen.h"
#include "engine/gestures/TapGestureRecognizer.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/core/Events.h"
#include "game/player/DoorPuzzleZoomZone.h"
#include "game/player/DoorZoomZone.h"
#include "game/physics/PhysicsObject.h"
#include "game/player/PhysicsObjectInteraction.h"
#include "game/player/PillarZoomZone.h"
#include "game/player/PlayerMoveAndLookController.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using Controller = PlayerMoveAndLookController;
using State = Controller::SINGLE_TOUCH_STATE;
using Mode = CameraControlMode;
using Target = Controller::TapTarget;

struct PlayerMoveAndLookControllerProbe {
    static Target Choose(Controller& c, const Ray& ray, GestureRecognizer* gesture)
    {
        DoorPuzzleZoomZone* a = nullptr;
        PillarZoomZone* b = nullptr;
        DoorZoomZone* d = nullptr;
        return c.ChooseTapTarget(ray, gesture, a, b, d);
    }
};

namespace {

// A finished one-finger tap at a screen point.
struct FakeTap : TapGestureRecognizer {
    explicit FakeTap(Vector2 at)
    {
        GestureTouch t;
        t.position = t.startPosition = t.previousPosition = at;
        touches_.push_back(t);
    }
};

// A pinch the test steers by hand.
struct FakeScale : ScaleGestureRecognizer {
    void Force(GestureRecognizerState s) { SetState(s); }
};

class ControllerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Configuration::InitializeForTesting(Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO);
        Configuration::SetCameraControlMode(Mode::MOBILE_TOUCH);
        Constants::EnsureInitialized();
        Make("Hub")->AddComponent<Events>()->Initialize();
        rig = Make("Rig");
        SceneObject* camObject = Make("Main Camera", rig);
        camObject->tag = "MainCamera";
        camObject->AddComponent<Camera>();
        controller = camObject->AddComponent<Controller>();
        controller->Initialize();
        cam = &camObject->transform();
    }

    // Play space "0" at the origin; with a next play space its door can be left forwards.
    PlaySpace* MakePlaySpace(bool withNext)
    {
        SceneObject* object = Make("0");
        space = object->AddComponent<PlaySpace>();
        if (withNext) space->nextPlaySpace = Make("1")->AddComponent<PlaySpace>();
        PlaySpace::currentPlaySpace = space;
        return space;
    }

    template <class Zone> Zone* MakeZone(const char* name, Vector3 position, Vector3 size, float yaw = 0.0f,
                                         SceneObject* parent = nullptr)
    {
        SceneObject* o = Make(name, parent);
        o->transform().SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
        o->AddComponent<BoxCollider>()->size = size;
        return o->AddComponent<Zone>();
    }

    void Place(Vector3 position, float yaw = 0.0f, float pitch = 0.0f)
    {
        cam->SetPositionAndRotation(position, Quaternion::Euler(pitch, yaw, 0));
    }

    // Frames until the running camera animation ends.
    int FramesOfAnimation(int limit = 1000)
    {
        for (int i = 0; i < limit; ++i) {
            if (!controller->CameraAnimationRunning()) return i;
            Step();
        }
        return -1;
    }

    SceneObject* rig = nullptr;
    Transform* cam = nullptr;
    Controller* controller = nullptr;
    PlaySpace* space = nullptr;
};

TEST_F(ControllerTest, TapAimsAtTheOpenPortalThenZonesInTheirOrder)
{
    struct Case {
        const char* what;
        bool doorSolved;
        bool canExitForwards;
        float cameraZ;      // the camera looks along +z at height 1
        bool doorPuzzleZone; // at z = -0.6, facing +z (towards the portal) unless seenFromBehind
        bool seenFromBehind;
        bool pillarZone; // nearer than the door puzzle zone, at z = -1.0
        Target expected;
        bool crate = false; // a crate to pick up in front of the zones, at z = -1.4
    };
    const Case cases[] = {
        {"open portal in reach", true, true, -2.0f, true, false, true, Target::DOOR_EXIT},
        {"portal beyond lookAtDoorDistance + 1", true, true, -3.2f, true, false, true, Target::DOOR_PUZZLE_ZONE},
        {"portal from the side that cannot be left", true, false, -2.0f, true, false, true, Target::DOOR_PUZZLE_ZONE},
        {"door not solved", false, true, -2.0f, true, false, true, Target::DOOR_PUZZLE_ZONE},
        {"door puzzle zone wins over a nearer pillar", false, true, -2.0f, true, false, true, Target::DOOR_PUZZLE_ZONE},
        {"door puzzle zone seen from behind", false, true, -2.0f, true, true, true, Target::PILLAR_ZONE},
        {"only the door zone", false, true, -2.0f, false, false, false, Target::DOOR_ZONE},
        {"a crate in front takes the tap", false, true, -2.0f, true, false, true, Target::PHYSICS_OBJECT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshProcess();
        SetUp();
        MakePlaySpace(c.canExitForwards);
        space->allDoorPuzzlesSolved = c.doorSolved;
        SceneObject* portalObject = Make("Portal", space->sceneObject(), false);
        portalObject->transform().SetPosition({0, 1, 0});
        Teleporter* portal = portalObject->AddComponent<Teleporter>();
        portal->colliderSize = {1.2f, 2.3f};
        portal->colliderSizeZ = 0.2f;
        portal->forwardDestination = Make("Arrival")->AddComponent<Teleporter>(); // its trigger is on with a destination
        portalObject->SetActive(true);
        MakeZone<DoorZoomZone>("Door Zone", {0, 1, 0.3f}, {1.8f, 2.6f, 0.4f});
        if (c.doorPuzzleZone) MakeZone<DoorPuzzleZoomZone>("Lock Zone", {0, 1, -0.6f}, {0.5f, 0.5f, 0.2f}, c.seenFromBehind ? 180.0f : 0.0f);
        if (c.pillarZone) MakeZone<PillarZoomZone>("Pillar Zone", {0, 1, -1.0f}, {0.5f, 0.5f, 0.2f});
        auto* interaction = Make("Interaction", rig)->AddComponent<PhysicsObjectInteraction>();
        interaction->Initialize();
        controller->physicsObjectInteraction = interaction;
        if (c.crate) {
            SceneObject* crate = Make("Crate");
            // Turned to show the camera its face, as a crate's touchable side must be.
            crate->transform().SetPositionAndRotation({0, 1, -1.4f}, Quaternion::Euler(0, 180, 0));
            crate->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
            crate->AddComponent<BoxCollider>();
            crate->AddComponent<Rigidbody>()->isKinematic = true;
            crate->AddComponent<PhysicsObject>();
        }
        Place({0, 1, c.cameraZ});
        Step(); // zones wake (the door puzzle zone keeps only to its modes) and physics sees them
        FakeTap tap({Screen::width * 0.5f, Screen::height * 0.5f});
        EXPECT_EQ(PlayerMoveAndLookControllerProbe::Choose(*controller, Ray(cam->position(), Vector3::forward), &tap), c.expected);
        EXPECT_EQ(interaction->hitSomething, c.crate);
    }
}

TEST_F(ControllerTest, ZoomOutTakesItsTimePerMetreByMode)
{
    struct Case {
        Mode mode;
        bool pillarTiming;
        float startZ; // the door view stands at z = -2
        float seconds;
    };
    const Case cases[] = {
        {Mode::MOBILE_TOUCH, false, -3.5f, 1.5f},
        {Mode::MOBILE_TOUCH, true, -3.5f, 3.0f},
        {Mode::MOBILE_TOUCH_DOORS_ONLY, false, -3.5f, 0.75f},
        {Mode::MOBILE_TOUCH_DOORS_ONLY, true, -3.5f, 0.75f},
        {Mode::MOBILE_TOUCH, false, -2.0f, 0.0f}, // already there: done at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.pillarTiming ? " pillar" : " puzzle"));
        FreshProcess();
        Configuration::InitializeForTesting(Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO);
        SetUp();
        Configuration::SetCameraControlMode(c.mode);
        Step(); // the controller follows the mode
        MakePlaySpace(true);
        Place({0, 1, c.startZ});
        controller->singleTouchState = State::ZOOMED_IN_ON_DOOR_OBJECT;
        const float perMetre = c.pillarTiming ? controller->pillarZoomOutTimeAdjusted : controller->puzzleZoomOutTimeAdjusted;
        controller->StartCameraAnimation(controller->GoingAwayFromInteractableAnimation(perMetre));
        const int frames = FramesOfAnimation();
        EXPECT_NEAR(frames * (1.0f / 60.0f), c.seconds, 2.0f / 60.0f);
        EXPECT_EQ(controller->singleTouchState, State::NORMAL);
        EXPECT_NEAR(cam->localPosition().z, -2.0f, 1e-4f);
    }
}

TEST_F(ControllerTest, ProgressAndMoveDurationsHandleZeroAndTheirRange)
{
    EXPECT_EQ(Controller::Progress(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(Controller::Progress(0.5f, -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Controller::Progress(0.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Controller::Progress(2.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(controller->MoveDuration(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(controller->MoveDuration(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(controller->MoveDuration(7.0f), 2.0f);
    EXPECT_EQ(Controller::SetClampedHeightInPos({1, 2, 3}, 0.5f), Vector3(1, 2.5f, 3));
    EXPECT_EQ(Controller::SetClampedHeightInPos({1, 2, 3}, 4.0f), Vector3(1, 3, 3));
    EXPECT_EQ(Controller::SetClampedHeightInPos({1, 2, 3}, -1.0f), Vector3(1, 2, 3));
}

// The pillar stands at the origin; the camera looks at it along +z from 2 m.
TEST_F(ControllerTest, PinchMovesOnlyStrictlyWithinItsBoundsAndNeverOntoThePillar)
{
    MakePlaySpace(true);
    PillarZoomZone* pillar = MakeZone<PillarZoomZone>("Pillar Zone", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Step();
    struct Case {
        const char* what;
        float pinch; // pinchDistance x sensitivity = metres towards the pillar
        bool moves;
    };
    const Case cases[] = {
        {"inside the range", 0.5f, true},
        {"onto the nearest bound", 1.5f, false},   // 2 - 1.5 = 0.5 = fixedMin
        {"onto the farthest bound", -1.0f, false}, // 2 + 1 = 3 = fixedMax
        {"beyond the range", 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place({0, 0, -2});
        controller->currentPillarZoomZone = pillar;
        controller->singleTouchState = State::NORMAL;
        FakeScale scale;
        scale.Force(GestureRecognizerState::Began);
        controller->ScaleGesture_StateUpdated(&scale);
        ASSERT_TRUE(controller->isPinching);
        EXPECT_FLOAT_EQ(controller->fixedMinPinchZoom, 0.5f);
        EXPECT_FLOAT_EQ(controller->fixedMaxPinchZoom, 3.0f);
        controller->pinchDistance = c.pinch / controller->pinchSensitivity;
        Step();
        const float z = cam->position().z;
        if (c.moves) EXPECT_NEAR(z, -2.0f + c.pinch, 1e-4f);
        else EXPECT_NEAR(z, -2.0f, 1e-4f);
        scale.Force(GestureRecognizerState::Ended);
        controller->ScaleGesture_StateUpdated(&scale);
        EXPECT_FALSE(controller->isPinching);
    }

    // Nearer than 0.1 m to the zone itself the camera stays put, even inside the range: the
    // zone here stands just short of where the pinch would put the camera.
    pillar->transform().SetPosition({0, 0, -0.45f});
    pillar->CenterOfPuzzleMeshesOrigin = {0, 0, 0};
    Place({0, 0, -2});
    controller->currentPillarZoomZone = pillar;
    FakeScale scale;
    scale.Force(GestureRecognizerState::Began);
    controller->ScaleGesture_StateUpdated(&scale);
    controller->fixedMinPinchZoom = 0.0f; // let the range reach the zone
    controller->pinchDistance = 1.5f / controller->pinchSensitivity;
    Step();
    EXPECT_NEAR(cam->position().z, -2.0f, 1e-4f);

    // A pressure-plate zone never starts a pinch.
    pillar->isPressurePlate = true;
    scale.Force(GestureRecognizerState::Ended);
    controller->ScaleGesture_StateUpdated(&scale);
    scale.Force(GestureRecognizerState::Began);
    controller->ScaleGesture_StateUpdated(&scale);
    EXPECT_FALSE(controller->isPinching);
}

TEST_F(ControllerTest, DisableAndEnableAcrossAModeChangeLeaveExactlyOneSetOfRecognizers)
{
    Configuration::SetCameraControlMode(Mode::MOBILE_TOUCH_DOORS_ONLY);
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    EXPECT_EQ(GestureService::recognizers().size(), 4u); // tap, long press, scale, swipe
    EXPECT_EQ(controller->RegisteredRecognizers().size(), 4u);

    Configuration::SetCameraControlMode(Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD);
    controller->SetEnabled(false);
    EXPECT_TRUE(GestureService::recognizers().empty());
    controller->SetEnabled(true);
    ASSERT_EQ(GestureService::recognizers().size(), 1u); // the two-finger look
    EXPECT_EQ(GestureService::recognizers().front()->minimumNumberOfTouches, 2);

    // A mode changed while enabled is followed at the next frame.
    Configuration::SetCameraControlMode(Mode::WINDOWS_MOUSE_ONLY);
    Step();
    EXPECT_EQ(GestureService::recognizers().size(), 3u);
    EXPECT_EQ(controller->RegisteredMode(), Mode::WINDOWS_MOUSE_ONLY);
    EXPECT_FLOAT_EQ(controller->moveSpeed, controller->mouseLongPressSensitivity);
}

// A drag update that arrives in a frame turns the camera in that same frame.
TEST_F(ControllerTest, ADragMovesTheCameraInTheFrameItArrives)
{
    MakePlaySpace(true);
    Place({0, 1, -2});
    Step();
    const Vector2 start(640, 360);
    Input::QueueTouch(0, TouchPhase::Began, start);
    Step(6); // held still past the long press's 0.05 s: the drag has begun
    controller->currentCamAngleSmooth = 0.0f;
    const Vector3 before = cam->position();
    Input::QueueTouch(0, TouchPhase::Moved, start + Vector2(64, 0));
    Step();
    EXPECT_GT(controller->longPressDeltaMovement.x, 0.0f);
    EXPECT_GT(Vector3::Distance(cam->position(), before), 1e-4f);
    EXPECT_NEAR(Vector3(cam->position().x, 0, cam->position().z).magnitude(), 2.0f, 1e-3f); // around the centre
    Input::QueueTouch(0, TouchPhase::Ended, start + Vector2(64, 0));
    Step();
    EXPECT_EQ(controller->longPressDeltaMovement, Vector2::zero);
}

TEST_F(ControllerTest, ThePillarMoveGoesStraightToOneDrawnDistance)
{
    MakePlaySpace(true);
    PillarZoomZone* pillar = MakeZone<PillarZoomZone>("Pillar Zone", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    Step();
    pillar->CenterOfPuzzleMeshesOrigin = {0, 1, 0};
    Place({0, 1, -6});
    controller->currentPillarZoomZone = pillar;
    Random::InitState(7);
    controller->StartCameraAnimation(controller->GoingToInteractableAnimation());
    float last = 1e9f;
    std::vector<float> distances;
    for (int i = 0; i < 200 && controller->CameraAnimationRunning(); ++i) {
        Step();
        distances.push_back(cam->position().z);
    }
    ASSERT_FALSE(controller->CameraAnimationRunning());
    const float end = distances.back();
    for (float z : distances) {
        const float left = std::fabs(end - z);
        EXPECT_LE(left, last + 1e-5f) << "the camera turned back on its way";
        last = left;
    }
    EXPECT_GE(-end, 1.75f - 1e-4f); // the draw lies beyond the solvable distance
    EXPECT_LE(-end, 3.0f + 1e-4f);
    EXPECT_EQ(controller->singleTouchState, State::NORMAL);
}

// A door that appears while another flight runs (the door of a play space the game resumed
// in comes after its logical puzzles) waits for that flight to end.
TEST_F(ControllerTest, TheFirstDoorViewWaitsForARunningFlight)
{
    MakePlaySpace(true);
    Place({0, 1, -4});
    controller->StartCameraAnimation(controller->GoingAwayFromPillarAnimation(0.5f));
    MakeZone<DoorZoomZone>("Door Zone", {0, 1, 0}, {1.8f, 2.6f, 0.4f}, 0.0f, space->sceneObject());
    Step(3);
    EXPECT_EQ(controller->currentDoorZoomZone.get(), nullptr);
    FramesOfAnimation();
    Step();
    EXPECT_NE(controller->currentDoorZoomZone.get(), nullptr);
}

TEST_F(ControllerTest, AnotherAnimationStopsTheFirstDoorView)
{
    MakePlaySpace(true);
    MakeZone<DoorZoomZone>("Door Zone", {0, 1, 0}, {1.8f, 2.6f, 0.4f}, 0.0f, space->sceneObject());
    Place({3, 1, -6});
    Step(2); // the first door view found the zone and flies
    ASSERT_EQ(controller->currentDoorZoomZone.get(), space->GetComponentInChildren<DoorZoomZone>());
    const Vector3 flying = cam->localPosition();
    ASSERT_GT(Vector3::Distance(flying, {3, 1, -6}), 1e-4f);

    // A door puzzle's move takes over; the first view no longer writes the camera, so it
    // cannot end the move early by setting the state back.
    SceneObject* target = Make("Lock View");
    target->transform().SetPosition({-1, 1.2f, -1});
    controller->currentDoorPuzzleZoomZone = MakeZone<DoorPuzzleZoomZone>("Lock Zone", {-1, 1.2f, -0.5f}, {0.5f, 0.5f, 0.2f});
    controller->goToTargetTransform = &target->transform();
    controller->StartCameraAnimation(controller->GoingToInteractableAnimation());
    const int frames = FramesOfAnimation();
    EXPECT_GT(frames, 50);
    EXPECT_EQ(controller->singleTouchState, State::ZOOMED_IN_ON_DOOR_OBJECT);
    EXPECT_NEAR(Vector3::Distance(cam->position(), {-1, 1.2f, -1}), 0.0f, 1e-4f);
}

TEST_F(ControllerTest, LeavingAFocusReEnablesAndClearsTheZoneLeft)
{
    MakePlaySpace(true);
    DoorPuzzleZoomZone* lock = MakeZone<DoorPuzzleZoomZone>("Lock Zone", {0, 1, -0.6f}, {0.5f, 0.5f, 0.2f});
    PillarZoomZone* pillar = MakeZone<PillarZoomZone>("Pillar Zone", {2, 1, 0}, {0.5f, 0.5f, 0.5f});
    Step();
    auto enabled = [](Component* zone) { return zone->GetComponent<Collider>()->enabled(); };

    // At the lock, a zoom-out frees it and any pillar kept from before.
    controller->currentDoorPuzzleZoomZone = lock;
    lock->SetColliderEnabled(false);
    controller->currentPillarZoomZone = pillar;
    pillar->SetColliderEnabled(false);
    Place({0, 1, -1.2f});
    controller->StartCameraAnimation(controller->GoingAwayFromInteractableAnimation(1.0f));
    EXPECT_EQ(controller->currentDoorPuzzleZoomZone.get(), nullptr);
    EXPECT_EQ(controller->currentPillarZoomZone.get(), nullptr);
    EXPECT_TRUE(enabled(lock));
    EXPECT_TRUE(enabled(pillar));

    // A solved pillar's back-off keeps the pillar: the player orbits the solved puzzle.
    FramesOfAnimation();
    controller->currentPillarZoomZone = pillar;
    controller->StartCameraAnimation(controller->GoingAwayFromPillarAnimation(0.5f));
    FramesOfAnimation();
    EXPECT_EQ(controller->currentPillarZoomZone.get(), pillar);
}

TEST_F(ControllerTest, OutOfBoundsWarningFadesInAndSurvivesAZeroFadeDistance)
{
    Configuration::SetCameraControlMode(Mode::MOBILE_AR);
    Step();
    MakePlaySpace(true);
    struct Case {
        float distance, fade, intensity, plane;
        bool on;
    };
    const Case cases[] = {
        {2.0f, 1.0f, 0.0f, 0.0f, false},
        {2.7f, 1.0f, 0.5f, 2.5f, true},
        {3.2f, 1.0f, 1.0f, 2.0f, true},
        {6.0f, 1.0f, 1.0f, 0.0f, true},
        {2.3f, 0.0f, 1.0f, 2.9f, true}, // no fade: fully on past the radius
    };
    for (const Case& c : cases) {
        controller->outsideWarningFadeDistance = c.fade;
        Place({c.distance, 1.5f, 0});
        Step();
        EXPECT_EQ(controller->outOfBoundsOverlayEnabled, c.on) << c.distance;
        EXPECT_NEAR(controller->outOfBoundsIntensity, c.intensity, 1e-4f) << c.distance;
        if (c.on) EXPECT_NEAR(controller->outOfBoundsDistance, c.plane, 1e-4f) << c.distance;
        EXPECT_NEAR(controller->outsideBoundsSound, c.intensity, 1e-4f) << c.distance;
    }
    // Without a current play space nothing is warned about.
    PlaySpace::currentPlaySpace = nullptr;
    controller->outOfBoundsOverlayEnabled = false;
    Place({9, 1.5f, 0});
    Step();
    EXPECT_FALSE(controller->outOfBoundsOverlayEnabled);
}

TEST_F(ControllerTest, KeyboardWalksLevelAndKeepsThePitchInItsLimits)
{
    Configuration::SetCameraControlMode(Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD);
    Step();
    MakePlaySpace(true);
    Place({0, 1, 0}, 0.0f, 30.0f); // looking down the +z axis and 30 degrees down
    controller->amountTilt = {0, -10}; // a big upward look: the pitch stops at its limit
    Step();
    float pitch = cam->localEulerAngles().x;
    if (pitch > 180.0f) pitch -= 360.0f;
    EXPECT_NEAR(pitch, 80.0f, 1e-3f);
    Input::QueueKey(KeyCode::Space, true);
    Input::QueueKey(KeyCode::W, true);
    Step(30);
    // Level, forwards, 20 times faster; the axis eases in, so under 20 x 0.5 s.
    EXPECT_NEAR(cam->position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(cam->position().x, 0.0f, 1e-4f);
    EXPECT_GT(cam->position().z, 4.0f);
    EXPECT_LT(cam->position().z, 10.0f + 1e-3f);
}

} // namespace
