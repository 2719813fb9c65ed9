#include <functional>

#include "engine/core/Lifecycle.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {


TEST_F(PhysicsTest, BodiesCrossingATriggerRaiseEnterStayAndExitOnBothSides)
{
    struct Case {
        const char* name;
        bool moverKinematic; // else a dynamic body thrown through the slab
        bool moverIsTrigger;
        bool moverHasBody;   // else a plain collider moved by its transform
    } cases[] = {
        {"kinematic body into a static trigger", true, false, true},
        {"kinematic trigger (the camera collider) into a static trigger", true, true, true},
        {"dynamic body through a static trigger", false, false, true},
        {"static collider moved by its transform into a static trigger", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        auto* slab = Box("Slab", {0, 0, 5}, {4, 4, 0.4f}, true);
        slab->sceneObject()->AddComponent<ContactRecorder>();
        auto* mover = Box("Mover", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, c.moverIsTrigger);
        mover->sceneObject()->AddComponent<ContactRecorder>();
        Rigidbody* rb = c.moverHasBody ? Body(mover, c.moverKinematic, false) : nullptr;
        if (rb && !c.moverKinematic) rb->SetVelocity({0, 0, 5}); // 0.1 m per step
        for (int i = 0; i < 100; ++i) {
            if (!rb || c.moverKinematic) {
                const Vector3 next = mover->transform().position() + Vector3(0, 0, 0.1f);
                if (rb) rb->MovePosition(next);
                else mover->transform().SetPosition(next);
            }
            PhysicsSteps();
        }
        for (const char* side : {"Slab Mover", "Mover Slab"}) {
            SCOPED_TRACE(side);
            EXPECT_EQ(Count(std::string("TriggerEnter ") + side), 1);
            // The slab (0.4) plus the mover (0.5) overlap for about nine steps of 0.1 m.
            EXPECT_GE(Count(std::string("TriggerStay ") + side), 7);
            EXPECT_LE(Count(std::string("TriggerStay ") + side), 10);
            EXPECT_EQ(Count(std::string("TriggerExit ") + side), 1);
        }
        // Enter comes first and exit last.
        EXPECT_EQ(Journal::lines().front().rfind("TriggerEnter", 0), 0u);
        EXPECT_EQ(Journal::lines().back().rfind("TriggerExit", 0), 0u);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, AnOverlappingColliderThatGoesAwayRaisesOneExit)
{
    struct Case {
        const char* name;
        std::function<void(Collider& visitor)> act;
        bool visitorHearsToo; // the visitor's own components still exist to hear the exit
        int stays;            // a deferred Destroy leaves the collider in place until the frame ends
    } cases[] = {
        {"collider disabled", [](Collider& v) { v.SetEnabled(false); }, true, 2},
        {"object deactivated", [](Collider& v) { v.sceneObject()->SetActive(false); }, true, 2},
        {"collider destroyed", [](Collider& v) { Destroy(&v); }, true, 3},
        {"object destroyed", [](Collider& v) { Destroy(v.sceneObject()); }, false, 3},
        {"object destroyed at once, as by a scene unload", [](Collider& v) { Lifecycle::DestroyNow(*v.sceneObject()); }, false, 2},
        {"trigger switched off (both solid now)", [](Collider& v) { v.isTrigger = false; }, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        auto* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, false);
        zone->sceneObject()->AddComponent<ContactRecorder>();
        auto* visitor = Box("Visitor", {0, 0, 0}, {1, 1, 1}, true);
        visitor->sceneObject()->AddComponent<ContactRecorder>();
        Body(visitor, true);
        PhysicsSteps(3);
        EXPECT_EQ(Count("TriggerEnter Zone Visitor"), 1);
        EXPECT_EQ(Count("TriggerStay Zone Visitor"), 2);

        c.act(*visitor);
        PhysicsSteps(3);
        EXPECT_EQ(Count("TriggerExit Zone Visitor"), 1);
        EXPECT_EQ(Count("TriggerExit Visitor Zone"), c.visitorHearsToo ? 1 : 0);
        EXPECT_EQ(Count("TriggerStay Zone Visitor"), c.stays);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, ReEnablingAnOverlappingColliderEntersAgain)
{
    auto* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    zone->sceneObject()->AddComponent<ContactRecorder>();
    auto* visitor = Box("Visitor", {0, 0, 0});
    Body(visitor, true);
    PhysicsSteps(2);
    zone->SetEnabled(false);
    PhysicsSteps(2);
    zone->SetEnabled(true);
    PhysicsSteps(2);
    EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"TriggerEnter Zone Visitor", "TriggerStay Zone Visitor",
                                                          "TriggerExit Zone Visitor", "TriggerEnter Zone Visitor",
                                                          "TriggerStay Zone Visitor"}));
}

// Reacts to its first trigger contact by tearing things down mid-callback.
class Vandal : public Component {
public:
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override
    {
        if (onEnter) onEnter(other);
    }
};

TEST_F(PhysicsTest, ObjectsTornDownInsideACallbackAreSkippedAndStillLeave)
{
    struct Case {
        const char* name;
        std::function<void(Collider& other, Vandal& self)> act;
    } cases[] = {
        {"other object deactivated", [](Collider& o, Vandal&) { o.sceneObject()->SetActive(false); }},
        {"other object destroyed", [](Collider& o, Vandal&) { Destroy(o.sceneObject()); }},
        {"own object destroyed", [](Collider&, Vandal& self) { Destroy(self.sceneObject()); }},
        {"other collider destroyed at once", [](Collider& o, Vandal&) { Lifecycle::DestroyComponentNow(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        auto* a = Box("A", {0, 0, 0}, {2, 2, 2}, true);
        a->sceneObject()->AddComponent<Vandal>()->onEnter = [&c, a](Collider& o) { c.act(o, *a->GetComponent<Vandal>()); };
        a->sceneObject()->AddComponent<ContactRecorder>();
        auto* b = Box("B", {0, 0, 0});
        Body(b, true);
        b->sceneObject()->AddComponent<ContactRecorder>();
        PhysicsSteps(3);
        // Each side heard the enter at most once and, whatever went away, no one hears a stay
        // from a collider that is gone.
        EXPECT_LE(Count("TriggerEnter A B"), 1);
        EXPECT_LE(Count("TriggerEnter B A"), 1);
        EXPECT_EQ(Count("TriggerStay A B") + Count("TriggerStay B A"), 0);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, ColliderOnAChildReportsToTheChildAndToTheBodysObject)
{
    auto* slab = Box("Slab", {0, 0, 0}, {4, 4, 4}, true);
    slab->sceneObject()->AddComponent<ContactRecorder>();
    SceneObject* rig = Make("Rig");
    rig->transform().SetPosition({0, 10, 0});
    rig->AddComponent<ContactRecorder>();
    Rigidbody* rb = rig->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* lens = Box("Lens", {0, 10, 0}, {0.5f, 0.5f, 0.5f}, false, rig);
    lens->sceneObject()->AddComponent<ContactRecorder>();
    PhysicsSteps();
    rb->MovePosition({0, 0, 0});
    PhysicsSteps();
    EXPECT_EQ(Count("TriggerEnter Slab Lens"), 1);
    EXPECT_EQ(Count("TriggerEnter Lens Slab"), 1);
    EXPECT_EQ(Count("TriggerEnter Rig Slab"), 1);
    EXPECT_EQ(lens->attachedRigidbody(), rb);
}

TEST_F(PhysicsTest, SolidContactsRaiseCollisionCallbacksWithContacts)
{
    Box("Floor", {0, 0, 0}, {10, 1, 10})->sceneObject()->AddComponent<ContactRecorder>();
    auto* crate = Box("Crate", {0, 2, 0});
    auto* rec = crate->sceneObject()->AddComponent<ContactRecorder>();
    Rigidbody* rb = Body(crate);
    PhysicsSteps(60);
    EXPECT_EQ(Count("CollisionEnter Crate Floor"), 1);
    EXPECT_EQ(Count("CollisionEnter Floor Crate"), 1);
    EXPECT_GT(Count("CollisionStay Crate Floor"), 10);
    ASSERT_GT(rec->lastCollision.contactCount(), 0);
    EXPECT_NEAR(rec->lastCollision.contacts[0].normal.y, 1.0f, 1e-3f); // from the floor towards the crate
    EXPECT_NEAR(rec->lastCollision.contacts[0].point.y, 0.5f, 0.03f);
    EXPECT_TRUE(rec->lastCollision.rigidbody.IsNone()); // the floor is static
    EXPECT_EQ(rec->lastCollision.sceneObject()->name, "Floor");
    // Measured as they met: the floor rises towards the falling crate at about 4 m/s.
    EXPECT_GT(rec->enterCollision.relativeVelocity.y, 3.0f);
    EXPECT_GT(rec->enterCollision.impulse.y, 1.0f);

    rb->transform().SetPosition({0, 5, 0});
    PhysicsSteps(2);
    EXPECT_EQ(Count("CollisionExit Crate Floor"), 1);
    EXPECT_EQ(Count("CollisionExit Floor Crate"), 1);
}

TEST_F(PhysicsTest, SceneTeardownLeavesNothingBehind)
{
    auto* slab = Box("Slab", {0, 0, 0}, {4, 4, 4}, true);
    slab->sceneObject()->AddComponent<ContactRecorder>();
    Body(Box("Visitor", {0, 0, 0}), true);
    PhysicsSteps(2);
    engine::Application::Shutdown();
    // A fresh world: nothing of the old one answers queries or raises callbacks.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 10).empty());
    Journal::Clear();
    Box("Fresh", {0, 0, 0}, {1, 1, 1}, true)->sceneObject()->AddComponent<ContactRecorder>();
    PhysicsSteps(2);
    EXPECT_TRUE(Journal::lines().empty());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 10).size(), 1u);
}

} // namespace
