#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/AssetDatabase.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/core/Configuration.h"
#include "game/puzzles/PuzzleManagerDoor.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/PuzzleSolverDoor.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using Phase = PlaySpace::PHASE;

namespace {

class PlaySpaceTest : public EngineTest {
protected:
    TestDataContent content; // tests/data: the small puzzle groups below

    void SetUp() override
    {
        EngineTest::SetUp();
        Configuration::InitializeForTesting(Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO);
        eye = Make("Eye");
        eye->tag = "MainCamera";
        eye->AddComponent<Camera>();
        LookAtTheDoor(true);
    }

    // The camera stands 2.7 m back from the play space's centre, where the door's spot is in
    // the middle of the view; turned round, it is not.
    void LookAtTheDoor(bool towards)
    {
        eye->transform().SetPositionAndRotation({0, 1.45f, -2.7f}, Quaternion::Euler(12, towards ? 0.0f : 180.0f, 0));
    }

    // Play space "0" at the origin with a door parent and a portal to play space "1".
    PlaySpace* MakePlaySpace(const char* door = nullptr, const char* logical = nullptr)
    {
        SceneObject* object = Make("0");
        space = object->AddComponent<PlaySpace>();
        space->doorPuzzleManagerParent = &Make("Door Puzzle", object)->transform();
        space->logicalPuzzleManagerParent = &Make("Logical Puzzles", object)->transform();
        portal = Make("Portal", object)->AddComponent<Teleporter>();
        SceneObject* nextObject = Make("1");
        nextObject->transform().SetPosition({0, 0, 12});
        next = nextObject->AddComponent<PlaySpace>();
        Teleporter* arrival = Make("Portal", nextObject)->AddComponent<Teleporter>();
        portal->forwardDestination = arrival;
        portal->backDestination = arrival;
        space->doorTeleporterOutgoing = portal;
        space->nextPlaySpace = next;
        if (door) space->doorPuzzleManagerTemplate = AssetDatabase::LoadTemplate(door);
        if (logical) space->logicalPuzzleManagerTemplate = AssetDatabase::LoadTemplate(logical);
        Step(); // Start: portal, frame and door hidden
        return space;
    }

    // Frames until the predicate holds; -1 when it did not within `limit`.
    template <class F> int FramesUntil(F&& done, int limit = 600)
    {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            Step();
        }
        return -1;
    }

    SceneObject* eye = nullptr;
    PlaySpace* space = nullptr;
    PlaySpace* next = nullptr;
    Teleporter* portal = nullptr;
};

// The enter-dialogue listeners run inside PlayerEnter, before the enter listeners, when
// there is no dialogue; a door parent without templates opens the portal a few frames on.
TEST_F(PlaySpaceTest, WithoutDialogueOrTemplatesThePortalOpensAFewFramesAfterEntering)
{
    MakePlaySpace();
    std::vector<std::string> heard;
    struct Listener : Component {} ;
    Component* owner = Make("Listener")->AddComponent<Listener>();
    space->onEnterDialogueDone.Add(owner, [&] { heard.push_back("enter dialogue done"); });
    space->onPlayerEnter.Add(owner, [&] { heard.push_back("player enter"); });

    space->PlayerEnter();
    EXPECT_EQ(heard, (std::vector<std::string>{"enter dialogue done", "player enter"}));
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), space);
    const int frames = FramesUntil([&] { return portal->forwardEnabled; }, 10);
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 4);
    EXPECT_TRUE(portal->backEnabled); // both sides lead on in the default link mode
    EXPECT_EQ(space->phase, Phase::DONE);
}

// The door waits for its spot to be clearly in view; a second visit finds it in place and
// plays the door phase again instead of making a second door.
TEST_F(PlaySpaceTest, TheDoorAppearsOnceItsSpotIsInViewAndOnlyOnceAcrossVisits)
{
    LookAtTheDoor(false);
    MakePlaySpace("templates/world/DoorGroup.json");
    space->PlayerEnter();
    Step(30);
    EXPECT_EQ(space->phase, Phase::DOOR_PLACEMENT);
    EXPECT_FALSE(space->doorPuzzleManagerInstance);

    LookAtTheDoor(true);
    ASSERT_GE(FramesUntil([&] { return space->phase == Phase::DOOR_PUZZLE; }, 10), 0);
    PuzzleManagerDoor* door = space->doorPuzzleManagerInstance.get();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->transform().parent(), space->doorPuzzleManagerParent.get());
    Step(10);
    EXPECT_FALSE(portal->forwardEnabled); // its lock is still open

    door->GetComponentInChildren<PuzzleSolverDoor>()->ForceSolve();
    ASSERT_GE(FramesUntil([&] { return portal->forwardEnabled; }, 10), 0);
    EXPECT_TRUE(space->GetAllDoorPuzzlesSolved());

    space->PlayerExit();
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), nullptr);
    space->PlayerEnter();
    // A stale "solved" from the first visit must not carry into the second one's door phase.
    EXPECT_FALSE(space->GetAllDoorPuzzlesSolved());
    ASSERT_GE(FramesUntil([&] { return space->phase == Phase::DONE; }, 20), 0);
    EXPECT_EQ(space->doorPuzzleManagerInstance.get(), door);
    EXPECT_EQ(space->doorPuzzleManagerParent->childCount(), 1u);
}

// The door dissolves in, but text cannot: its glyph quads would show as boxes, and its material
// carries the font atlas. It stays hidden meanwhile and keeps its own material throughout.
TEST_F(PlaySpaceTest, TheDoorDissolvesInWhileItsTextWaitsHiddenWithItsOwnMaterial)
{
    MakePlaySpace("templates/world/DoorGroupLabelled.json");
    space->PlayerEnter();
    ASSERT_GE(FramesUntil([&] { return space->doorPuzzleManagerInstance; }, 30), 0);
    Step(2);
    SceneObject* root = space->doorPuzzleManagerInstance->sceneObject();
    auto* leaf = root->transform().Find("Leaf")->GetComponent<MeshRenderer>();
    auto* label = root->transform().Find("Label")->GetComponent<MeshRenderer>();
    ASSERT_NE(label, nullptr);
    Material* text = label->sharedMaterial();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(leaf->sharedMaterial()->shader()->name(), "Dissolve") << "the leaf dissolves on a copy";
    EXPECT_FALSE(label->enabled());
    EXPECT_EQ(label->sharedMaterial(), text);

    const PuzzleSolverDoor* lock = root->GetComponentInChildren<PuzzleSolverDoor>();
    ASSERT_GE(FramesUntil([&] { return lock->puzzleSpawnAnimationDone; }, 400), 0);
    EXPECT_EQ(leaf->sharedMaterial()->shader()->name(), "Lit") << "its own material back";
    EXPECT_TRUE(label->enabled());
    EXPECT_EQ(label->sharedMaterial(), text);
    EXPECT_NE(text->GetTexture("_MainTex"), nullptr);
}

// Logical puzzles are made on entry, destroyed on exit and made afresh next time; leaving in
// the middle of the logical phase stops the progression, so nothing polls the destroyed group.
TEST_F(PlaySpaceTest, LeavingRemovesTheLogicalPuzzlesAndStopsTheProgression)
{
    MakePlaySpace("templates/world/DoorGroup.json", "templates/world/LogicalGroup.json");
    space->PlayerEnter();
    Ref<PuzzleManagerLogical> first = space->logicalPuzzleManagerInstance;
    ASSERT_TRUE(first);
    Step(5);
    EXPECT_EQ(space->phase, Phase::LOGICAL_PUZZLES);

    space->PlayerExit();
    Step(3);
    EXPECT_FALSE(space->logicalPuzzleManagerInstance);
    EXPECT_TRUE(first.IsNone()); // destroyed, so the next visit makes its own
    EXPECT_EQ(space->logicalPuzzleManagerParent->childCount(), 0u);
    EXPECT_EQ(space->phase, Phase::DORMANT);
    EXPECT_FALSE(space->doorPuzzleManagerInstance);

    space->PlayerEnter();
    PuzzleManagerLogical* second = space->logicalPuzzleManagerInstance.get();
    ASSERT_NE(second, nullptr);
    // Each visit's dissolve waits 3 s and lasts 2 s. The first visit's ends 8 frames before the
    // second's: its group is gone, and it must not speak for the second visit's group.
    auto* pillar = second->GetComponentInChildren<PuzzleSolverDoor>();
    Step(5 * 60 - 4);
    EXPECT_FALSE(pillar->puzzleSpawnAnimationDone);
    EXPECT_FALSE(space->HasLogicalPuzzleFinishedSpawning());
    ASSERT_GE(FramesUntil([&] { return space->HasLogicalPuzzleFinishedSpawning(); }, 10), 1);
    EXPECT_TRUE(pillar->puzzleSpawnAnimationDone);

    pillar->ForceSolve();
    ASSERT_GE(FramesUntil([&] { return space->phase == Phase::DOOR_PUZZLE; }, 60), 0);
    EXPECT_GE(FramesUntil([&] { return space->HasDoorPuzzleFinishedSpawning(); }, 400), 0);
}

// After a crossing the player stands in the portal they came through: the play space waits
// for them to leave that one, not the portal that leads on.
TEST_F(PlaySpaceTest, TheProgressionWaitsForThePlayerToLeaveThePortalTheyArrivedBy)
{
    MakePlaySpace();
    Teleporter* incoming = Make("Incoming", space->sceneObject())->AddComponent<Teleporter>();
    space->doorTeleporterIncoming = incoming;
    SceneObject* player = Make("Player");
    incoming->waitForExit = player;
    portal->waitForExit = player; // the outgoing one is not where the player is
    space->PlayerEnter();
    Step(10);
    EXPECT_EQ(space->phase, Phase::LOGICAL_PUZZLES);
    EXPECT_FALSE(portal->forwardEnabled);

    incoming->waitForExit = nullptr;
    EXPECT_GE(FramesUntil([&] { return space->phase == Phase::DONE; }, 5), 1);

    // Without an incoming portal the outgoing one is where the player arrived.
    space->PlayerExit();
    space->doorTeleporterIncoming = nullptr;
    portal->waitForExit = player;
    space->PlayerEnter();
    Step(10);
    EXPECT_EQ(space->phase, Phase::LOGICAL_PUZZLES);
}

TEST_F(PlaySpaceTest, TheChainIsFollowedForwardOnlyAndAnEndlessOneStops)
{
    PlaySpace* a = Make("a")->AddComponent<PlaySpace>();
    PlaySpace* b = Make("b")->AddComponent<PlaySpace>();
    PlaySpace* c = Make("c")->AddComponent<PlaySpace>();
    PlaySpace* elsewhere = Make("d")->AddComponent<PlaySpace>();
    a->nextPlaySpace = b;
    b->nextPlaySpace = c;
    c->nextPlaySpace = b; // bad data: the chain comes back on itself
    EXPECT_TRUE(a->CanPlaySpaceBeReachedFromHere(a));
    EXPECT_TRUE(a->CanPlaySpaceBeReachedFromHere(c));
    EXPECT_FALSE(b->CanPlaySpaceBeReachedFromHere(a));
    EXPECT_FALSE(a->CanPlaySpaceBeReachedFromHere(elsewhere));
    EXPECT_FALSE(a->CanPlaySpaceBeReachedFromHere(nullptr));
}

} // namespace
