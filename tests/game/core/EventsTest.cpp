#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "game/core/Events.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

using List = Callbacks<> Events::*;

// The events without an argument, which a test can raise without the classes they carry.
constexpr List kPlainEvents[] = {&Events::floorScanningDone, &Events::leavingCurrentWorld, &Events::enteredNewWorld,
                                 &Events::doorTeleporterBecameVisible, &Events::backButtonClicked};

// Writes its name into the journal when it hears an event, and can change the list it hears.
class Listener : public Component {
public:
    Callbacks<>* list = nullptr;
    Listener* removeDuringRaise = nullptr;
    Listener* addDuringRaise = nullptr;

    void Heard()
    {
        Journal::Add(name());
        if (removeDuringRaise) list->Remove(removeDuringRaise, &Listener::Heard);
        if (addDuringRaise) list->Add(addDuringRaise, &Listener::Heard);
        removeDuringRaise = addDuringRaise = nullptr;
    }
};

class EventsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Journal::Clear();
        hub = Make("Rig")->AddComponent<Events>();
        hub->Initialize();
    }

    Listener* MakeListener(const std::string& name, Callbacks<>& list)
    {
        auto* l = Make(name)->AddComponent<Listener>();
        l->list = &list;
        return l;
    }

    Events* hub = nullptr;
};

TEST_F(EventsTest, AFreshHubHasNoListenersAndRaisingDoesNothing)
{
    const size_t counts[] = {hub->floorScanningDone.Count(), hub->leavingCurrentWorld.Count(),
                             hub->enteredNewWorld.Count(), hub->playSpaceBecameVisible.Count(),
                             hub->playerEnterPlaySpace.Count(), hub->doorPuzzleBecameVisible.Count(),
                             hub->doorTeleporterBecameVisible.Count(), hub->dialogueLineBegin.Count(),
                             hub->dialogueCustomEvent.Count(), hub->dialogueLineEnd.Count(),
                             hub->perspectivePuzzleReadyToSolve.Count(), hub->perspectivePuzzleSolved.Count(),
                             hub->backButtonClicked.Count()};
    for (size_t count : counts) EXPECT_EQ(count, 0u);
    for (List event : kPlainEvents) (hub->*event).Invoke();
    hub->playerEnterPlaySpace.Invoke(nullptr);
    EXPECT_TRUE(Journal::lines().empty());
}

TEST_F(EventsTest, ListenersHearARaiseInTheOrderTheySubscribed)
{
    for (List event : kPlainEvents) {
        Journal::Clear();
        Callbacks<>& list = hub->*event;
        Listener* a = MakeListener("a", list);
        Listener* b = MakeListener("b", list);
        Listener* c = MakeListener("c", list);
        for (Listener* l : {c, a, b}) list.Add(l, &Listener::Heard);
        list.Invoke();
        EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"c", "a", "b"}));
    }
}

TEST_F(EventsTest, ChangesDuringARaiseTakeEffectFromTheNextRaise)
{
    for (List event : kPlainEvents) {
        Journal::Clear();
        Callbacks<>& list = hub->*event;
        Listener* a = MakeListener("a", list);
        Listener* b = MakeListener("b", list);
        Listener* c = MakeListener("c", list);
        list.Add(a, &Listener::Heard);
        list.Add(b, &Listener::Heard);
        a->removeDuringRaise = b;
        a->addDuringRaise = c;

        list.Invoke(); // b still hears this one, c not yet
        list.Invoke();
        EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"a", "b", "a", "c"}));
    }
}

TEST_F(EventsTest, InitializeSetsTheInstanceAndOnlyItsOwnDestructionClearsIt)
{
    EXPECT_EQ(Events::GetInstance(), hub);
    SceneObject* oldRig = hub->sceneObject();
    auto* newer = Make("Newer rig")->AddComponent<Events>();
    newer->Initialize();
    EXPECT_EQ(Events::GetInstance(), newer);

    Destroy(oldRig);
    Step();
    EXPECT_EQ(Events::GetInstance(), newer);
    Destroy(newer->sceneObject());
    Step();
    EXPECT_EQ(Events::GetInstance(), nullptr);
}

// The hub lives for the whole run while puzzles come and go: a listener destroyed without
// unsubscribing must not stay in the list for ever.
TEST_F(EventsTest, AListenerWhoseOwnerDiedIsGoneFromTheList)
{
    for (List event : kPlainEvents) {
        Callbacks<>& list = hub->*event;
        for (int i = 0; i < 20; ++i) {
            Listener* puzzle = MakeListener("puzzle", list);
            list.Add(puzzle, &Listener::Heard);
            Destroy(puzzle->sceneObject());
            Step();
            list.Invoke();
        }
        EXPECT_EQ(list.Count(), 0u);
    }
    EXPECT_TRUE(Journal::lines().empty());
}

} // namespace
