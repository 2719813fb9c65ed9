#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/companion/PlaySpaceDialogueSetup.h"
#include "game/scanning/ARFloorScanning.h"
#include "game/scanning/ARFloorScanningFeedback.h"
#include "game/world/PlaySpace.h"
#include "game/world/SpawnItem.h"
#include "tests/game/companion/SpeakerFixture.h"

using namespace engine;
using dialoguetest::Line;

namespace {

// Floor scanning outside the augmented-reality mode: the scan ends when the scanning area's
// greeting is over, and the anchor names the first play space.
class ARFloorScanningFlowTest : public dialoguetest::SpeakerTest {
protected:
    enginetest::TestDataContent content;

    void SetUp() override
    {
        SpeakerTest::SetUp();
        Configuration::SetCameraControlMode(Configuration::CAMERA_CONTROL_MODE::MOBILE_TOUCH);
        speaker->Initialize();
        scanningArea = Make("Scanning Area")->AddComponent<PlaySpace>();
        start = Make("0")->AddComponent<PlaySpace>();
        SceneObject* object = Make("Floor Scanning");
        scanning = object->AddComponent<ARFloorScanning>();
        scanning->anchorTemplate = AssetDatabase::LoadTemplate("templates/scanning/Anchor.json");
        hub->floorScanningDone.Add(speaker, [this] { ++scanDoneEvents; });
    }

    int FramesUntilAnchor(int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (scanning->haveSpawnedAnchor) return frame;
        }
        return -1;
    }

    PlaySpace* scanningArea = nullptr;
    PlaySpace* start = nullptr;
    ARFloorScanning* scanning = nullptr;
    int scanDoneEvents = 0;
};

TEST_F(ARFloorScanningFlowTest, WithoutAGreetingTheAnchorComesAfterFourFrames)
{
    scanning->Initialize(scanningArea, start, false);
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), scanningArea);
    EXPECT_EQ(FramesUntilAnchor(20), ARFloorScanning::kMinFramesBeforeAnchor);
    ASSERT_TRUE(scanning->spawnedAnchor);
    EXPECT_EQ(scanning->spawnedAnchor->initialPlaySpace.get(), start);
    EXPECT_EQ(scanning->spawnedAnchor->sceneObject()->name, "Test Anchor");
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), nullptr); // the scanning area was left
    EXPECT_EQ(scanDoneEvents, 1);
    Step(10);
    EXPECT_EQ(scanDoneEvents, 1);
}

TEST_F(ARFloorScanningFlowTest, AGreetingIsHeardToItsEndBeforeTheAnchorComes)
{
    auto greeting = std::make_unique<PlaySpaceDialogueSetup>();
    greeting->enter = {Line("Welcome to the desert. Look around.", 6.0f)};
    scanningArea->dialogue = greeting.get();
    scanning->Initialize(scanningArea, start, false);
    ASSERT_EQ(speaker->dialogueLines.size(), 1u);

    // The speaker's quiet starts in the frame the greeting is over; scanning reads it in the
    // next frame's update.
    int firstQuietFrame = 0, frame = 0;
    while (!scanning->haveSpawnedAnchor && frame < 600) {
        Step();
        ++frame;
        if (!firstQuietFrame && DialogueSpeaker::AmountSecondsQuiet() > 0.0f) firstQuietFrame = frame;
    }
    ASSERT_TRUE(scanning->haveSpawnedAnchor);
    EXPECT_GE(frame * kFrame, 6.0f); // not before the line was over
    EXPECT_EQ(frame, firstQuietFrame + 1) << "the anchor did not come in the first frame after the greeting";
}

TEST_F(ARFloorScanningFlowTest, SkippingTheScanningAreaPlacesTheAnchorAtOnce)
{
    scanning->Initialize(scanningArea, start, true);
    EXPECT_EQ(PlaySpace::GetCurrentPlaySpace(), nullptr); // never greeted
    EXPECT_EQ(FramesUntilAnchor(3), 1);
}

// The panel: a scan that ends before it showed never shows its instruction, whether the
// greeting ended before or after the scan did; and a fade time of 0 shows the finished mark
// at once.
TEST_F(ARFloorScanningFlowTest, AScanEndingEarlyNeverShowsThePanelAndAZeroFadeIsAtOnce)
{
    for (const bool greetingFirst : {false, true}) {
        SCOPED_TRACE(greetingFirst ? "greeting over, then the scan" : "scan over, then the greeting");
        SceneObject* panelObject = Make("Panel");
        auto* panel = panelObject->AddComponent<ARFloorScanningFeedback>();
        auto* text = Make("Text", panelObject)->AddComponent<Text>();
        auto* finished = Make("Finished", panelObject)->AddComponent<Image>();
        panel->text = text;
        panel->finishedScanning = finished;
        panel->fadeUpTime = 0.0f;
        panel->showFadedUpTime = 3.0f;
        panel->Initialize(scanningArea);
        EXPECT_FALSE(text->sceneObject()->activeSelf());
        EXPECT_FLOAT_EQ(finished->color.a, 0.0f);
        if (greetingFirst) scanningArea->onEnterDialogueDone.Invoke();
        Step(10); // within the panel's 1 s before showing

        Time::deltaTime = 0.0f; // a frame of no time must not divide nothing by nothing
        panel->SetDone();
        EXPECT_FLOAT_EQ(finished->color.a, 1.0f);
        if (!greetingFirst) scanningArea->onEnterDialogueDone.Invoke();
        Step(90); // past the panel's 1 s before showing
        EXPECT_FALSE(text->sceneObject()->activeSelf());
        EXPECT_TRUE(panelObject->activeSelf());
        Step(100);
        EXPECT_FALSE(panelObject->activeSelf());
    }
}

} // namespace
