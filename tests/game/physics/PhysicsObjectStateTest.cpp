#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "tests/game/physics/PhysicsFixture.h"

using namespace engine;
using namespace physicstest;

namespace {

using S = GestureRecognizerState;

class PhysicsObjectStateTest : public PhysicsTest {
protected:
    std::vector<std::string> journal;

    void Listen(PhysicsObject& plate)
    {
        const std::string name = plate.sceneObject()->name;
        plate.onObjectTriggerEnter.Add(&plate, [this, name](PhysicsObject* o) { journal.push_back(name + " enter " + o->sceneObject()->name); });
        plate.onObjectTriggerExit.Add(&plate, [this, name](PhysicsObject* o) { journal.push_back(name + " exit " + o->sceneObject()->name); });
    }
};

TEST_F(PhysicsObjectStateTest, PickingUpLeavesEveryLiveTriggerOnceBeforeThePickUp)
{
    // A wide crate standing in three plate volumes side by side.
    PhysicsObject* crate = Crate("Crate", {0, 0, 0}, 1.0f);
    PhysicsObject* gone = Volume("Gone", {-0.4f, 0, 0}, {0.3f, 0.2f, 1});
    PhysicsObject* solid = Volume("Solid", {0, 0, 0}, {0.3f, 0.2f, 1});
    PhysicsObject* plate = Volume("Plate", {0.4f, 0, 0}, {0.3f, 0.2f, 1});
    for (PhysicsObject* p : {gone, solid, plate}) Listen(*p);
    crate->onPlayerPickUpBegin.Add(crate, [this] { journal.push_back("pick up"); });
    StepPhysics(2);
    ASSERT_EQ(crate->triggersThisObjectIsInside.size(), 3u);
    ASSERT_EQ(plate->GetAmountCollidersInsideTrigger(), 1);

    // One plate goes; another stops being a trigger while the crate stands in it, and is told
    // the crate left at the next step although it no longer counts contacts.
    Destroy(gone->sceneObject());
    solid->myCollider->isTrigger = false;
    StepPhysics();
    EXPECT_EQ(solid->GetAmountCollidersInsideTrigger(), 0);
    journal.erase(journal.begin(), journal.begin() + 3); // the three enters
    ASSERT_EQ(journal, (std::vector<std::string>{"Solid exit Crate"}));
    journal.clear();

    // Picked up (the interaction also disables the collider it grabbed by): the remaining plate
    // hears the exit first, and the engine's own exit at the next step raises nothing more.
    crate->SetHeldByPlayer(true);
    crate->myCollider->SetEnabled(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"Plate exit Crate", "pick up"}));
    EXPECT_TRUE(crate->triggersThisObjectIsInside.empty());
    EXPECT_EQ(plate->GetAmountCollidersInsideTrigger(), 0);
    StepPhysics(3);
    EXPECT_EQ(journal.size(), 2u);

    // Let go in the plate again, it enters once more.
    crate->SetHeldByPlayer(false);
    crate->myCollider->SetEnabled(true);
    StepPhysics(2);
    EXPECT_EQ(journal.back(), "Plate enter Crate");
    EXPECT_EQ(plate->GetAmountCollidersInsideTrigger(), 1);
}

TEST_F(PhysicsObjectStateTest, ARestingTriggerPickedUpLeavesNoStaleEntryOnEitherSide)
{
    // Two crates that both rest as triggers, one inside the other's volume.
    PhysicsObject* outer = Crate("Outer", {0, 0, 0}, 1.0f);
    PhysicsObject* inner = Crate("Inner", {0, 0, 0}, 0.2f);
    for (PhysicsObject* c : {outer, inner}) {
        c->convertToTriggerWhenSleeping = true;
        Listen(*c);
    }
    StepPhysics(2);
    ASSERT_TRUE(outer->myCollider->isTrigger);
    EXPECT_TRUE(outer->GetRigidbody()->isKinematic);
    ASSERT_EQ(outer->GetAmountCollidersInsideTrigger(), 1);
    ASSERT_EQ(inner->GetAmountCollidersInsideTrigger(), 1);

    inner->SetHeldByPlayer(true);
    EXPECT_FALSE(inner->myCollider->isTrigger);
    EXPECT_TRUE(inner->GetRigidbody()->isKinematic) << "held";
    inner->transform().SetPosition({5, 0, 0});
    StepPhysics(2);
    EXPECT_EQ(outer->GetAmountCollidersInsideTrigger(), 0);
    EXPECT_EQ(inner->GetAmountCollidersInsideTrigger(), 0) << "the exit of a volume that is no longer a trigger still counts";
    EXPECT_TRUE(outer->triggersThisObjectIsInside.empty());
    EXPECT_TRUE(inner->triggersThisObjectIsInside.empty());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Outer exit Inner"), 1);
}

TEST_F(PhysicsObjectStateTest, InteractionEventsFollowTheGestureState)
{
    PhysicsObject* lever = Crate("Lever", {0, 0, 0});
    std::vector<std::string> seen;
    lever->onPlayerInteractionBegin.Add(lever, [&](GestureRecognizer* g) { seen.push_back(g ? "begin" : "begin none"); });
    lever->onPlayerInteractionExecute.Add(lever, [&](GestureRecognizer* g) { seen.push_back(g ? "execute" : "execute none"); });
    lever->onPlayerInteractionEnd.Add(lever, [&](GestureRecognizer* g) { seen.push_back(g ? "end" : "end none"); });
    struct Case {
        S state;
        int touches;
        const char* expected;
    };
    const Case cases[] = {
        {S::Began, 1, "begin"},      {S::Executing, 1, "execute"}, {S::Ended, 1, "end"},
        {S::Cancelled, 1, "end"},    {S::Began, 2, nullptr},       {S::Executing, 2, nullptr},
        {S::Ended, 2, nullptr},
    };
    FakeGesture gesture;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " with " + std::to_string(c.touches));
        seen.clear();
        gesture.Force(c.state, c.touches);
        lever->SetInteractedWithByPlayer(&gesture);
        EXPECT_EQ(seen, c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
    }
    seen.clear();
    lever->SetInteractedWithByPlayer(nullptr); // a forced end
    EXPECT_EQ(seen, std::vector<std::string>{"end none"});
}

TEST_F(PhysicsObjectStateTest, AHeldObjectFollowsItsTargetAtItsOwnSpeedWithinItsScaleBounds)
{
    PhysicsObject* crate = Crate("Crate", {0, 0, 0});
    Step();
    crate->SetHeldByPlayer(true);
    EXPECT_TRUE(crate->GetRigidbody()->isKinematic);
    crate->SetTargetGlobalPosition({1, 0, 0}); // 5 m/s: 1/12 m a frame, 12 frames
    for (int frame = 1; frame <= 11; ++frame) {
        Step();
        ASSERT_TRUE(Near(crate->transform().position(), {frame / 12.0f, 0, 0})) << frame;
    }
    Step(2);
    EXPECT_TRUE(Near(crate->transform().position(), {1, 0, 0}));

    // A target scale outside the bounds is ignored unless forced, which applies it at once
    // and leaves the target as it was.
    crate->SetTargetLocalScale({0.01f, 0.01f, 0.01f}, false);
    EXPECT_TRUE(Near(crate->GetTargetLocalScale(), {1, 1, 1}));
    crate->SetTargetLocalScale({60, 60, 60}, true);
    EXPECT_TRUE(Near(crate->GetTargetLocalScale(), {1, 1, 1}));
    EXPECT_TRUE(Near(crate->transform().localScale(), {60, 60, 60}));
    crate->SetTargetLocalScale({2, 2, 2}, false);
    EXPECT_TRUE(Near(crate->GetTargetLocalScale(), {2, 2, 2}));

    crate->SetHeldByPlayer(false);
    EXPECT_FALSE(crate->GetRigidbody()->isKinematic);
    const Vector3 dropped = crate->transform().position();
    Step(3);
    EXPECT_TRUE(Near(crate->transform().position(), dropped)) << "only a held object follows its target";
}

TEST_F(PhysicsObjectStateTest, DissolvingInSwapsTheMaterialsAndEndsInTheObjectsOwnState)
{
    for (bool restingTrigger : {false, true}) {
        SCOPED_TRACE(restingTrigger ? "resting as a trigger" : "free");
        PhysicsObject* crate = Crate("Crate", {0, 0, 0});
        crate->convertToTriggerWhenSleeping = restingTrigger;
        Material lit(Shader::Find("Lit"));
        auto* renderer = crate->sceneObject()->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(&lit);
        AddHighlight(*crate, Color::white);
        Step();
        RoutineOwner* spawner = Owner();
        spawner->StartRoutine(crate->DissolveIn(Shader::Find("Dissolve"), Texture2D::grayTexture()));
        EXPECT_TRUE(crate->IsInactive());
        EXPECT_TRUE(crate->GetRigidbody()->isKinematic);
        Material* dissolving = renderer->sharedMaterial();
        ASSERT_NE(dissolving, &lit);
        EXPECT_EQ(dissolving->shader(), Shader::Find("Dissolve"));
        EXPECT_EQ(crate->HighlightMaterial()->shader(), Shader::Find("Highlight")) << "the highlight never dissolves";
        Step(59);
        EXPECT_NEAR(dissolving->GetFloat(PhysicsObject::kDissolveAmountProperty), 0.5f, 0.01f);
        Step(62);
        EXPECT_FALSE(crate->IsInactive());
        EXPECT_EQ(renderer->sharedMaterial(), &lit);
        // A resting trigger keeps its kinematic body, or it would fall through the world.
        EXPECT_EQ(crate->GetRigidbody()->isKinematic, restingTrigger);
        FreshProcess();
    }
}

TEST_F(PhysicsObjectStateTest, DissolvingAwayTakesTwoSecondsOnlyAfterADissolveIn)
{
    PhysicsObject* plain = Crate("Plain", {0, 0, 0});
    Ref<PhysicsObject> plainRef(plain);
    RoutineOwner* owner = Owner();
    owner->StartRoutine(plain->DissolveAndDestroyPhysicsObject());
    Step();
    EXPECT_TRUE(plainRef.IsNone()) << "nothing to dissolve with: gone at once";

    PhysicsObject* crate = Crate("Crate", {0, 0, 0});
    Ref<PhysicsObject> crateRef(crate);
    owner->StartRoutine(crate->DissolveIn(Shader::Find("Dissolve"), Texture2D::grayTexture()));
    Step(125);
    owner->StartRoutine(crate->DissolveAndDestroyPhysicsObject());
    Step(60);
    EXPECT_TRUE(crateRef);
    Step(65);
    EXPECT_TRUE(crateRef.IsNone());
}

TEST_F(PhysicsObjectStateTest, FeedbackRoutinesColourTheHighlightAndSetTheirFlags)
{
    const Color base{0.3f, 0.8f, 1.0f, 0.8f};
    const Color fail{0.2f, 0.2f, 0.2f, 1};
    PhysicsObject* part = Crate("Part", {0, 0, 0});
    AddHighlight(*part, base);
    part->canBeInteractedWithByPlayer = true;
    RoutineOwner* lock = Owner();
    Step();
    auto colour = [&] { return part->HighlightMaterial()->GetColor(PhysicsObject::kHighlightColorProperty); };

    lock->StartRoutine(part->FailedPuzzleInteraction(false));
    Step(6); // the fail colour within 0.1 s ...
    EXPECT_TRUE(Near(colour(), fail));
    EXPECT_TRUE(part->canBeInteractedWithByPlayer) << "... the flag only once 0.5 s have passed";
    Step(25);
    EXPECT_FALSE(part->canBeInteractedWithByPlayer);
    EXPECT_TRUE(Near(colour(), fail)) << "the fail colour stays";

    lock->StartRoutine(part->ResetPuzzleInteraction(true));
    EXPECT_TRUE(part->canBeInteractedWithByPlayer) << "reset sets its flag first";
    Step(15);
    EXPECT_TRUE(Near(colour(), Color::Lerp(fail, base, 16.0f / 30)));
    Step(20);
    EXPECT_TRUE(Near(colour(), base));
}

TEST_F(PhysicsObjectStateTest, HighlightShowsTheChildAndRaisesItsEvents)
{
    PhysicsObject* crate = Crate("Crate", {0, 0, 0});
    SceneObject* highlight = AddHighlight(*crate, Color::white);
    int begins = 0, ends = 0;
    crate->onPlayerHighlightBegin.Add(crate, [&] { ++begins; });
    crate->onPlayerHighlightEnd.Add(crate, [&] { ++ends; });
    crate->SetHighlightEnabled(true);
    EXPECT_TRUE(highlight->activeSelf());
    crate->SetHighlightEnabled(false);
    EXPECT_FALSE(highlight->activeSelf());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

} // namespace
