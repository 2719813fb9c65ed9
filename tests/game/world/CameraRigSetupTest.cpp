#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "game/world/CameraRigSetup.h"
#include "game/world/SpawnItem.h"
#include "game/world/PlaySpace.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

TEST(CameraRigSetupWorldsTest, NextAndPreviousWorldFollowTheBuildOrder)
{
    const struct {
        int active, next, prev;
    } cases[] = {
        {2, 3, 1}, // back from the first world is the menu, which the change hands over as a reset
        {3, 4, 2},
        {4, 5, 3},
        {5, 2, 4}, // past the last world the first one comes again
        {6, 2, 5},
        {0, 1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraRigSetup::NextWorldIndex(c.active), c.next) << c.active;
        EXPECT_EQ(CameraRigSetup::PrevWorldIndex(c.active), c.prev) << c.active;
    }
}

TEST(CameraRigSetupWorldsTest, TheRigInitialisesItsPartsInTheirFixedOrder)
{
    std::vector<std::string> names;
    for (const auto& step : CameraRigSetup::InitializationOrder()) names.push_back(step.component);
    EXPECT_EQ(names, (std::vector<std::string>{"Events", "PlayerMoveAndLookController", "CameraRigManager",
                                               "placement at the scanning area", "DialogueSpeaker", "DebugMenu", "IngameUI",
                                               "PhysicsObjectInteraction", "PlayerAvatar", "ARFloorScanning"}));
}

class CameraRigSetupTest : public EngineTest {};

TEST_F(CameraRigSetupTest, TheSavedPuzzleIndexNamesThePlaySpaceToStartIn)
{
    for (const char* name : {"0", "1", "3", "x3", "3b", "Scanning Area"}) Make(name)->AddComponent<PlaySpace>();
    const struct {
        int index;
        const char* expected; // nullptr: the loader's spawn area stays
    } cases[] = {{3, "3"}, {1, "1"}, {0, nullptr}, {7, nullptr}, {-2, nullptr}};
    for (const auto& c : cases) {
        const PlaySpace* found = CameraRigSetup::PlaySpaceForSavedIndex(c.index);
        EXPECT_EQ(found ? found->sceneObject()->name : std::string("none"), c.expected ? c.expected : "none") << c.index;
    }
}

// The anchor floor scanning makes names where the player starts; what a bad rig or anchor
// leaves out is said once, and the player is not placed through it.
TEST_F(CameraRigSetupTest, TheAnchorPlacesThePlayerAndABadOneIsReportedOnce)
{
    CameraRigSetup* rig = Make("Rig")->AddComponent<CameraRigSetup>();
    Step(3);
    EXPECT_EQ(Log::CountContaining("anchorInstanceName is empty"), 1);
    EXPECT_FALSE(rig->anchorFound);

    rig->anchorInstanceName = "Anchor";
    Step(2);
    EXPECT_FALSE(rig->anchorFound); // no anchor yet: nothing to say
    SceneObject* bare = Make("Anchor");
    Step();
    EXPECT_TRUE(rig->anchorFound);
    EXPECT_EQ(Log::CountContaining("it has no SpawnItem"), 1);
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), nullptr);

    Destroy(bare);
    Step(); // gone at the end of this frame
    rig->anchorFound = false;
    PlaySpace* start = Make("0")->AddComponent<PlaySpace>();
    start->transform().SetPosition({4, 0, 9});
    Make("Anchor")->AddComponent<SpawnItem>()->Initialize(start);
    Step();
    EXPECT_TRUE(rig->anchorFound);
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), start);
}

TEST_F(CameraRigSetupTest, ASecondWorldChangeWhileOneRunsIsIgnored)
{
    CameraRigSetup* rig = Make("Rig")->AddComponent<CameraRigSetup>();
    rig->changingWorld = true;
    rig->GotoWorld(3, true);
    EXPECT_EQ(Log::CountContaining("a world change is already under way; the change to build index 3 is ignored"), 1);
    EXPECT_TRUE(rig->changingWorld);
}

} // namespace
