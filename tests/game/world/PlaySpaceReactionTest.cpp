#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Time.h"
#include "game/companion/PlaySpaceDialogueSetup.h"
#include "game/companion/WorldDialogueSetup.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/world/PlaySpace.h"
#include "tests/game/companion/SpeakerFixture.h"

using namespace engine;
using dialoguetest::Line;
using Mode = PlaySpace::HINT_MODE;

namespace {

// The hint, praise and retry rules of one frame, against a speaker whose quiet time the test
// sets. Praise and retry lines go through the companion, so their timers show the decision.
class PlaySpaceReactionTest : public dialoguetest::SpeakerTest {
protected:
    void SetUp() override
    {
        SpeakerTest::SetUp();
        speaker->Initialize();
        world = std::make_unique<WorldDialogueSetup>();
        world->playerDoingGood = {Line("Good.", 1), Line("Nice.", 1)};
        world->playerShouldTryAgain = {Line("Hm.", 1), Line("Try again.", 1)};
        setup = std::make_unique<PlaySpaceDialogueSetup>();
        setup->logicalPuzzleHint = {Line("Walk around it.", 1), Line("Look from the light.", 1)};
        setup->doorPuzzleHint = {Line("Turn the handle.", 1)};
        space = Make("0")->AddComponent<PlaySpace>();
        space->worldDialogueSetup = world.get();
        space->dialogueLogicalPuzzle = setup.get();
        space->dialogueDoorPuzzle = setup.get();
        manager = Make("Group")->AddComponent<PuzzleManagerLogical>();
    }

    void TearDown() override
    {
        Time::timeSinceLevelLoad = 0.0f;
        SpeakerTest::TearDown();
    }

    std::unique_ptr<WorldDialogueSetup> world;
    std::unique_ptr<PlaySpaceDialogueSetup> setup;
    PlaySpace* space = nullptr;
    PuzzleManagerLogical* manager = nullptr;
};

TEST_F(PlaySpaceReactionTest, TheReactionRulesDecideHintsPraiseAndRetrySuggestions)
{
    constexpr float kNow = 100.0f;
    const struct Case {
        const char* what;
        Mode mode;
        bool doorPhase;
        bool doorSolvedDue; // playDoorPuzzleSolvedDialogue
        float completion, remembered, lastHint, quiet;
        // expected
        float hintTimer, feedbackTimer, retryTimer;
        bool hintQueued;
    } cases[] = {
        {"progress restarts the hint timer", Mode::DEFAULT, false, false, 0.5f, 0.2f, 50, 5, kNow, kNow, 0, false},
        {"high priority: progress keeps the timer, so the hint comes", Mode::HIGH_PRIORITY, false, false, 0.5f, 0.2f, 50, 5, kNow, kNow, 0, true},
        {"a hint waits for quiet", Mode::DEFAULT, false, false, 0.2f, 0.2f, 50, 1.5f, 50, 0, 0, false},
        {"a high-priority hint does not", Mode::HIGH_PRIORITY, false, false, 0.2f, 0.2f, 50, 0, kNow, 0, 0, true},
        {"the hint interval is strict", Mode::DEFAULT, false, false, 0.2f, 0.2f, kNow - 20, 5, kNow - 20, 0, 0, false},
        {"undone progress: a retry suggestion", Mode::DEFAULT, false, false, 0.0f, 0.4f, kNow, 1.5f, kNow, 0, kNow, false},
        {"a retry suggestion waits for quiet", Mode::DEFAULT, false, false, 0.0f, 0.4f, kNow, 1.0f, kNow, 0, 0, false},
        {"reaching 1 is no progress in the logical phase", Mode::DEFAULT, false, false, 1.0f, 0.5f, 50, 1.5f, 50, 0, 0, false},
        {"in the door phase it is, while the solved lines wait", Mode::DEFAULT, true, false, 1.0f, 0.5f, 50, 5, kNow, kNow, 0, false},
        {"and is not once they are due", Mode::DEFAULT, true, true, 1.0f, 0.5f, 50, 1.5f, 50, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogueSpeaker::RemoveAllLinesInQueue(true);
        Time::timeSinceLevelLoad = kNow;
        speaker->amountSecondsQuiet = c.quiet;
        space->puzzleHintMode = c.mode;
        space->playDoorPuzzleSolvedDialogue = c.doorSolvedDue;
        space->reactions = {0.0f, 0.0f, c.lastHint, c.remembered};
        manager->puzzleCompletion = c.completion;

        space->ApplyReactionRules(manager, c.doorPhase);
        EXPECT_FLOAT_EQ(space->reactions.lastHint, c.hintTimer);
        EXPECT_FLOAT_EQ(space->reactions.lastPositiveFeedback, c.feedbackTimer);
        EXPECT_FLOAT_EQ(space->reactions.lastRetrySuggestion, c.retryTimer);
        EXPECT_FLOAT_EQ(space->reactions.rememberedProgress, c.completion);
        EXPECT_EQ(speaker->dialogueLines.size(), c.hintQueued ? 1u : 0u);
    }
}

// Hints go round their list, and the index is kept across visits while the list it points
// into may be another one then: it is taken within the list when used.
TEST_F(PlaySpaceReactionTest, HintsGoRoundTheirListAndAStaleIndexStaysInside)
{
    space->puzzleHintMode = Mode::HIGH_PRIORITY;
    const auto hintAt = [&](float now) {
        DialogueSpeaker::RemoveAllLinesInQueue(true);
        Time::timeSinceLevelLoad = now;
        manager->puzzleCompletion = 0.0f;
        space->ApplyReactionRules(manager, false);
        return speaker->dialogueLines.empty() ? std::string("none") : speaker->dialogueLines.front().subtitleEnglish;
    };
    EXPECT_EQ(hintAt(21), "Walk around it.");
    EXPECT_EQ(hintAt(42), "Look from the light.");
    EXPECT_EQ(hintAt(63), "Walk around it.");
    EXPECT_EQ(space->nextLogicalPuzzleHint, 1);

    // A second visit goes on where the first one stopped.
    setup->worldAudioSetup = world.get();
    space->dialogue = setup.get();
    space->PlayerExit();
    space->PlayerEnter();
    EXPECT_EQ(hintAt(84), "Look from the light.");
    space->PlayerExit();

    space->nextLogicalPuzzleHint = 5; // left by a longer list
    EXPECT_EQ(hintAt(105), "Look from the light.");
    EXPECT_EQ(space->nextLogicalPuzzleHint, 0);
    space->nextDoorPuzzleHint = 3;
    DialogueSpeaker::RemoveAllLinesInQueue(true);
    Time::timeSinceLevelLoad = 126;
    space->ApplyReactionRules(manager, true);
    ASSERT_EQ(speaker->dialogueLines.size(), 1u);
    EXPECT_EQ(speaker->dialogueLines.front().subtitleEnglish, "Turn the handle.");
    EXPECT_EQ(space->nextDoorPuzzleHint, 0);
}

} // namespace
