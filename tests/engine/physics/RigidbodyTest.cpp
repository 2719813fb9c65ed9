#include <functional>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

TEST_F(PhysicsTest, FallingBodyLandsOnStaticBoxAndFallsAsleep)
{
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    auto* crate = Box("Crate", {0.3f, 4, 0});
    Rigidbody* rb = Body(crate);

    PhysicsSteps(25); // half a second: still falling
    EXPECT_LT(crate->transform().position().y, 4.0f - 0.5f * 9.81f * 0.25f + 0.3f);
    EXPECT_LT(rb->velocity().y, -3.0f);

    PhysicsSteps(150);
    // Resting on the floor's top face (0.5) with its half height (0.5) below its centre.
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(crate->transform().position().x, 0.3f, 0.01f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndMovePosition)
{
    Rigidbody* rb = Body(Box("Mover", {0, 0, 0}), true);
    rb->transform().SetPosition({1, 2, 3});
    PhysicsSteps();
    EXPECT_EQ(rb->position(), Vector3(1, 2, 3));
    EXPECT_EQ(rb->transform().position(), Vector3(1, 2, 3)); // no gravity on a kinematic body

    rb->MovePosition({4, 2, 3});
    rb->MoveRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(rb->transform().position(), Vector3(1, 2, 3)); // moves during the step, not before
    PhysicsSteps();
    EXPECT_EQ(rb->transform().position(), Vector3(4, 2, 3));
    EXPECT_EQ(rb->transform().rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, SwitchToDynamicAppliesBeforeAVelocitySetTheSameFrame)
{
    Rigidbody* rb = Body(Box("Thrown", {0, 0, 0}), true, false);
    PhysicsSteps(3);
    rb->isKinematic = false;
    rb->SetVelocity({2, 0, 0});
    EXPECT_EQ(rb->velocity(), Vector3(2, 0, 0));
    PhysicsSteps(25);
    EXPECT_NEAR(rb->transform().position().x, 1.0f, 0.01f);

    // Back to kinematic stops it; the velocity set while kinematic is ignored.
    rb->isKinematic = true;
    rb->SetVelocity({5, 0, 0});
    PhysicsSteps(5);
    EXPECT_NEAR(rb->transform().position().x, 1.0f, 0.01f);
}

TEST_F(PhysicsTest, SwitchToDynamicWakesASleepingBody)
{
    Rigidbody* rb = Body(Box("Sleeper", {0, 5, 0}));
    rb->Sleep();
    PhysicsSteps(5);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FLOAT_EQ(rb->transform().position().y, 5.0f); // asleep: gravity does not pull it

    rb->isKinematic = true;
    PhysicsSteps();
    rb->isKinematic = false;
    EXPECT_FALSE(rb->IsSleeping());
    PhysicsSteps(5);
    EXPECT_LT(rb->transform().position().y, 4.99f);

    // Forces wake a sleeping body too.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 1, 0});
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented)
{
    // mass 2, one push of (4, 0, 0) and one physics step of 0.02 s.
    struct Case {
        ForceMode mode;
        float expected;
    } cases[] = {
        {ForceMode::Force, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 4.0f * 0.02f},
        {ForceMode::Impulse, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Rigidbody* rb = Body(Box("Pushed", {0, 0, 0}), false, false);
        rb->mass = 2.0f;
        PhysicsSteps();
        rb->AddForce({4, 0, 0}, c.mode);
        PhysicsSteps();
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        PhysicsSteps(); // a force lasts one step only
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, TorquesAndOffCentrePushesSpinTheBody)
{
    Rigidbody* spun = Body(Box("Spun", {0, 0, 0}), false, false);
    Rigidbody* pushed = Body(Box("Pushed", {5, 0, 0}), false, false);
    spun->angularDrag = 0.0f;
    PhysicsSteps();
    spun->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    // A push along +x above the centre turns the body about -z (r × F = (0,1,0) × (1,0,0)).
    pushed->AddForceAtPosition({1, 0, 0}, {5, 0.5f, 0}, ForceMode::Impulse);
    PhysicsSteps();
    EXPECT_NEAR(spun->angularVelocity().y, 3.0f, 1e-4f);
    EXPECT_GT(pushed->velocity().x, 0.9f);
    EXPECT_LT(pushed->angularVelocity().z, -0.5f);
    EXPECT_NEAR(pushed->angularVelocity().x, 0.0f, 1e-5f);
    EXPECT_NE(spun->transform().rotation(), Quaternion::identity);
}

TEST_F(PhysicsTest, FreezeFlagsHoldTheirAxes)
{
    struct Case {
        const char* name;
        RigidbodyConstraints constraints;
        std::function<void(Rigidbody&)> act;
        std::function<void(Rigidbody&)> check;
    } cases[] = {
        {"position y against gravity", RigidbodyConstraints::FreezePositionY, [](Rigidbody&) {},
         [](Rigidbody& rb) { EXPECT_FLOAT_EQ(rb.transform().position().y, 0.0f); }},
        {"position x against a velocity, y still free", RigidbodyConstraints::FreezePositionX,
         [](Rigidbody& rb) { rb.SetVelocity({3, 0, 0}); },
         [](Rigidbody& rb) {
             EXPECT_FLOAT_EQ(rb.transform().position().x, 0.0f);
             EXPECT_LT(rb.transform().position().y, -0.1f);
         }},
        {"rotation against a torque", RigidbodyConstraints::FreezeRotation,
         [](Rigidbody& rb) { rb.AddTorque({5, 5, 5}, ForceMode::Impulse); },
         [](Rigidbody& rb) { EXPECT_EQ(rb.transform().rotation(), Quaternion::identity); }},
        {"rotation y only", RigidbodyConstraints::FreezeRotationY,
         [](Rigidbody& rb) { rb.AddTorque({0, 5, 5}, ForceMode::VelocityChange); },
         [](Rigidbody& rb) {
             EXPECT_FLOAT_EQ(rb.angularVelocity().y, 0.0f);
             EXPECT_GT(rb.angularVelocity().z, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* rb = Body(Box("Frozen", {0, 0, 0}));
        rb->constraints = c.constraints;
        c.act(*rb);
        PhysicsSteps(10);
        c.check(*rb);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, DynamicBodyPlacedByItsTransformStartsThere)
{
    Rigidbody* rb = Body(Box("Placed", {0, 0, 0}), false, false);
    rb->SetVelocity({1, 0, 0});
    PhysicsSteps(5);
    rb->transform().SetPosition({0, 10, 0});
    PhysicsSteps();
    EXPECT_NEAR(rb->transform().position().y, 10.0f, 1e-5f);
    EXPECT_NEAR(rb->transform().position().x, 0.02f, 1e-4f); // keeps its velocity
}

TEST_F(PhysicsTest, ChildCollidersFormTheBodysCompoundShape)
{
    // A dumbbell far from the origin and turned: the body's object has no collider of its own,
    // two children carry boxes.
    const Vector3 at{123.4f, 0, -57.8f};
    Box("Floor", at, {10, 1, 10})->sceneObject()->AddComponent<ContactRecorder>();
    SceneObject* bell = Make("Bell");
    bell->transform().SetPosition(at + Vector3(0, 3, 0));
    Rigidbody* rb = bell->AddComponent<Rigidbody>();
    Box("Left", at + Vector3(-1, 3, 0), {0.5f, 0.5f, 0.5f}, false, bell);
    Box("Right", at + Vector3(1, 3, 0), {0.5f, 0.5f, 0.5f}, false, bell);
    bell->transform().SetRotation(Quaternion::Euler(0, 30, 0));
    PhysicsSteps(150);
    // Both ends rest on the floor, so the body's origin sits a quarter metre above it.
    EXPECT_NEAR(bell->transform().position().y, 0.75f, 0.03f);
    EXPECT_NEAR(bell->transform().Find("Left")->position().y, 0.75f, 0.03f);
    EXPECT_NEAR(bell->transform().Find("Right")->position().y, 0.75f, 0.03f);
    EXPECT_TRUE(rb->IsSleeping());
    // Each end met the floor once and stayed: the compound is not rebuilt as the body moves.
    EXPECT_EQ(Count("CollisionEnter Floor Left"), 1);
    EXPECT_EQ(Count("CollisionEnter Floor Right"), 1);
    EXPECT_EQ(Count("CollisionExit Floor Left"), 0);
}

} // namespace

namespace {

TEST_F(PhysicsTest, KinematicBodyPushesDynamicBodiesOutOfItsWay)
{
    Rigidbody* pusher = Body(Box("Pusher", {0, 0, 0}), true);
    Rigidbody* crate = Body(Box("Crate", {1.5f, 0, 0}), false, false);
    for (int i = 0; i < 20; ++i) {
        pusher->MovePosition(pusher->transform().position() + Vector3(0.05f, 0, 0));
        PhysicsSteps();
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 1.95f); // pushed ahead, never overlapped
    EXPECT_GT(crate->velocity().x, 0.5f);
}

TEST_F(PhysicsTest, ContinuousDetectionStopsAFastBodyAtAThinWall)
{
    struct Case {
        CollisionDetectionMode mode;
        bool passesThrough;
    } cases[] = {{CollisionDetectionMode::Discrete, true}, {CollisionDetectionMode::Continuous, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Box("Wall", {0, 0, 5}, {4, 4, 0.05f});
        auto* bullet = Make("Bullet")->AddComponent<SphereCollider>();
        bullet->radius = 0.1f;
        Rigidbody* rb = bullet->sceneObject()->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->collisionDetectionMode = c.mode;
        rb->SetVelocity({0, 0, 150}); // 3 m per step
        PhysicsSteps(4);
        EXPECT_EQ(bullet->transform().position().z > 5.0f, c.passesThrough);
        engine::Application::Shutdown();
    }
}

} // namespace

namespace {

TEST_F(PhysicsTest, BodyAsleepOnAColliderThatGoesAwayWakesAndFalls)
{
    struct Case {
        const char* name;
        std::function<void(BoxCollider& floor)> act;
    } cases[] = {
        {"floor disabled", [](BoxCollider& f) { f.SetEnabled(false); }},
        {"floor lowered", [](BoxCollider& f) { f.transform().SetPosition({0, -3, 0}); }},
        {"floor destroyed", [](BoxCollider& f) { Destroy(f.sceneObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
        Rigidbody* crate = Body(Box("Crate", {0, 1.1f, 0}));
        PhysicsSteps(100);
        ASSERT_TRUE(crate->IsSleeping());
        c.act(*floor);
        PhysicsSteps(20);
        EXPECT_FALSE(crate->IsSleeping());
        EXPECT_LT(crate->transform().position().y, 0.5f);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, ClosestPointOnBoundsCoversTheBodysCollidersOnly)
{
    // A 1 m box at the origin and a child box of its own at x = 2; a child with a body of its
    // own does not belong to the parent's shape.
    Rigidbody* rb = Body(Box("Crate", {0, 0, 0}), true);
    Box("Lid", {2, 0, 0}, {1, 1, 1}, false, rb->sceneObject());
    Rigidbody* other = Body(Box("Loose", {0, 0, 10}, {1, 1, 1}, false, rb->sceneObject()), true);

    EXPECT_EQ(rb->ClosestPointOnBounds({5, 0, 0}), Vector3(2.5f, 0, 0));
    EXPECT_EQ(rb->ClosestPointOnBounds({0, 0, 5}), Vector3(0, 0, 0.5f)) << "the loose child is not part of it";
    EXPECT_EQ(rb->ClosestPointOnBounds({0.2f, 0.1f, 0}), Vector3(0.2f, 0.1f, 0)) << "inside: the point itself";
    EXPECT_EQ(other->ClosestPointOnBounds({0, 0, 0}), Vector3(0, 0, 9.5f));

    // Without a collider of its own, the object's position.
    SceneObject* bare = Make("Bare");
    bare->transform().SetPosition({1, 2, 3});
    EXPECT_EQ(bare->AddComponent<Rigidbody>()->ClosestPointOnBounds({9, 9, 9}), Vector3(1, 2, 3));
}

} // namespace
