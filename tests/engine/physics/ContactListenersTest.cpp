// Who hears contacts: the step builds a callback only for components that override its hook,
// and a collider that comes to be heard mid-contact picks the contact up where it stands.

#include <functional>

#include "engine/core/Lifecycle.h"
#include "engine/physics/detail/ContactHooks.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

class Silent : public Component {
public:
    void Update() override {}
};

class HearsOnlyStay : public Component {
public:
    void OnCollisionStay(const Collision& c) override { Journal::Add("CollisionStay " + name() + " " + c.collider->name()); }
};

// Overrides nothing itself: every hook comes from the recorder it derives from.
class InheritsHooks : public ContactRecorder {};

// Component is not the first base, so its table is not the object's first.
struct Payload {
    virtual ~Payload() = default;
    int weight = 3;
};
class MixedIn : public Payload, public Component {
public:
    void OnTriggerEnter(Collider& other) override { Journal::Add("TriggerEnter " + name() + " " + other.name()); }
};

TEST(ContactHooksTest, OnlyTheHooksAClassOverridesCount)
{
    using namespace engine::detail;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Component>()> make;
        uint8_t hooks;
    } cases[] = {
        {"a component with other hooks", [] { return std::make_unique<Silent>(); }, 0},
        {"the engine's own physics components", [] { return std::make_unique<Rigidbody>(); }, 0},
        {"the colliders", [] { return std::make_unique<BoxCollider>(); }, 0},
        {"a recorder", [] { return std::make_unique<ContactRecorder>(); }, kAllContactHooks},
        {"one hook", [] { return std::make_unique<HearsOnlyStay>(); }, kCollisionStay},
        {"hooks inherited from a base", [] { return std::make_unique<InheritsHooks>(); }, kAllContactHooks},
        {"Component as a second base", [] { return std::make_unique<MixedIn>(); }, kTriggerEnter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverriddenContactHooks(*c.make()), c.hooks);
    }
}

TEST_F(PhysicsTest, EachKindOfListenerHearsWhatItOverrides)
{
    // A crate drops through a trigger onto a floor; the listeners sit on the crate, or only on
    // the object of the body its collider belongs to.
    struct Case {
        const char* name;
        std::function<void(SceneObject& crate, SceneObject& rig)> listen;
        const char* heard;
    } cases[] = {
        {"one hook", [](SceneObject& c, SceneObject&) { c.AddComponent<HearsOnlyStay>(); }, "CollisionStay Crate Floor"},
        {"inherited hooks", [](SceneObject& c, SceneObject&) { c.AddComponent<InheritsHooks>(); }, "CollisionEnter Crate Floor"},
        {"Component as a second base", [](SceneObject& c, SceneObject&) { c.AddComponent<MixedIn>(); }, "TriggerEnter Crate Gate"},
        {"on the body's object only", [](SceneObject&, SceneObject& r) { r.AddComponent<ContactRecorder>(); }, "CollisionEnter Rig Floor"},
        {"on the body's object, through a trigger", [](SceneObject&, SceneObject& r) { r.AddComponent<ContactRecorder>(); }, "TriggerExit Rig Gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        Box("Floor", {0, 0, 0}, {10, 1, 10});
        Box("Gate", {0, 3, 0}, {4, 0.5f, 4}, true);
        SceneObject* rig = Make("Rig");
        rig->transform().SetPosition({0, 5, 0});
        rig->AddComponent<Rigidbody>();
        SceneObject* crate = Box("Crate", {0, 5, 0}, {1, 1, 1}, false, rig)->sceneObject();
        c.listen(*crate, *rig);
        PhysicsSteps(90);
        EXPECT_GE(Count(c.heard), 1);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, AListenerAddedDuringAContactHearsItGoOnAndEnd)
{
    // No one listens while the crate lands and falls asleep on the floor; then a listener comes.
    struct Case {
        const char* name;
        bool onFloor; // else on the crate
        std::function<void(BoxCollider& floor)> thenAct;
        int stays, exits;
    } cases[] = {
        {"the contact goes on", false, [](BoxCollider&) {}, 3, 0},
        {"heard from the floor's side", true, [](BoxCollider&) {}, 3, 0},
        {"the floor disabled in the same frame", false, [](BoxCollider& f) { f.SetEnabled(false); }, 0, 1},
        {"the floor destroyed at once", false, [](BoxCollider& f) { Lifecycle::DestroyNow(*f.sceneObject()); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        BoxCollider* floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
        Rigidbody* crate = Body(Box("Crate", {0, 1.1f, 0}));
        PhysicsSteps(100);
        ASSERT_TRUE(crate->IsSleeping());
        ASSERT_TRUE(Journal::lines().empty());

        (c.onFloor ? floor->sceneObject() : crate->sceneObject())->AddComponent<ContactRecorder>();
        c.thenAct(*floor);
        PhysicsSteps(3);
        const std::string side = c.onFloor ? "Floor Crate" : "Crate Floor";
        EXPECT_EQ(Count("CollisionEnter " + side), 0);
        EXPECT_EQ(Count("CollisionStay " + side), c.stays);
        EXPECT_EQ(Count("CollisionExit " + side), c.exits);
        engine::Application::Shutdown();
    }
}

TEST_F(PhysicsTest, CollidersOfOneSizeStayApartInLayerAndEdits)
{
    // The rig's two boxes are of one size but not one layer: only the Default one meets the
    // floor, so the rig lands on one end.
    Physics::IgnoreLayerCollision(9, 10);
    SceneObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10})->sceneObject();
    floor->layer = 10;
    floor->AddComponent<ContactRecorder>();
    SceneObject* rig = Make("Rig");
    rig->transform().SetPosition({0, 3, 0});
    rig->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    Box("Held", {-1, 3, 0}, {0.5f, 0.5f, 0.5f}, false, rig);
    Box("Ghost", {1, 3, 0}, {0.5f, 0.5f, 0.5f}, false, rig)->sceneObject()->layer = 9;
    PhysicsSteps(60);
    EXPECT_GE(Count("CollisionEnter Floor Held"), 1);
    EXPECT_EQ(Count("CollisionEnter Floor Ghost"), 0);

    // Growing one of two boxes of one size leaves the other as it was.
    BoxCollider* left = Box("Left", {-20, 0, 0});
    BoxCollider* right = Box("Right", {20, 0, 0});
    PhysicsSteps();
    right->size = {3, 3, 3};
    PhysicsSteps();
    EXPECT_TRUE(Physics::Raycast(Ray({21.3f, 10, 0}, {0, -1, 0})));
    EXPECT_FALSE(Physics::Raycast(Ray({-18.7f, 10, 0}, {0, -1, 0})));
    EXPECT_TRUE(Physics::Raycast(Ray({-20.3f, 10, 0}, {0, -1, 0})));
    EXPECT_EQ(left->size, Vector3(1, 1, 1));
}

TEST_F(PhysicsTest, MovesAndEditsReachTheWorldAtTheNextStep)
{
    // A unit box on a child object, the holder at the origin; each change puts the box where a
    // probe finds it after the next step, and (but for the scaling) no longer at the origin.
    struct Case {
        const char* name;
        std::function<void(BoxCollider& box, SceneObject& holder)> act;
        Vector3 nowAt;
        bool leavesOrigin;
    } cases[] = {
        {"parent moved", [](BoxCollider&, SceneObject& h) { h.transform().SetPosition({0, 0, 7}); }, {0, 0, 7}, true},
        {"parent scaled", [](BoxCollider&, SceneObject& h) { h.transform().SetLocalScale({1, 1, 9}); }, {0, 0, 4}, false},
        {"centre edited", [](BoxCollider& b, SceneObject&) { b.center = {0, 0, 7}; }, {0, 0, 7}, true},
        {"re-parented", [](BoxCollider& b, SceneObject&) {
             SceneObject* other = SceneObject::Create("Other");
             other->transform().SetPosition({0, 0, -7});
             b.transform().SetParent(&other->transform(), false);
         }, {0, 0, -7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* holder = Make("Holder");
        BoxCollider* box = Box("Box", {0, 0, 0}, {1, 1, 1}, false, holder);
        PhysicsSteps();
        ASSERT_FALSE(Physics::CheckSphere(c.nowAt, 0.1f));
        c.act(*box, *holder);
        PhysicsSteps();
        EXPECT_TRUE(Physics::CheckSphere(c.nowAt, 0.1f));
        EXPECT_EQ(Physics::CheckSphere(Vector3::zero, 0.1f), !c.leavesOrigin);
        engine::Application::Shutdown();
    }
}

} // namespace
