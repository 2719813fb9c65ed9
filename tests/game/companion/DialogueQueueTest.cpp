// The speaker's queue: identity of lines, what counts as spoken, cues, quiet time, the gates
// that keep dialogue out of some runs, and the statics before a speaker exists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/query/WalkQueries.h"
#include "tests/game/companion/SpeakerFixture.h"

namespace dialoguetest {
namespace {

using engine::Log;

class DialogueQueue : public SpeakerTest {
protected:
    // Queued lines wait behind a companion line: no companion is there to say it.
    void BlockSpeaker()
    {
        speaker->Initialize();
        DialogueSpeaker::EnqueueLine(Line("Waiting for the companion.", 1.0f, "cell-44"));
        Step(2);
        ASSERT_TRUE(speaker->dialogueLines.empty());
        ASSERT_EQ(speaker->currentDialogueLine.characterName, "cell-44");
    }
    std::vector<std::string> QueuedSubtitles() const
    {
        std::vector<std::string> out;
        for (const DialogueLine& l : speaker->dialogueLines) out.push_back(l.subtitleEnglish);
        return out;
    }
};

TEST_F(DialogueQueue, RemovingALineRemovesEveryCopyOfItAndKeepsTheRestInOrder)
{
    BlockSpeaker();
    const DialogueLine a = Line("A", 1.0f), b = Line("B", 1.0f);
    DialogueLine sameAsA; // built apart from `a`, with the same clip: the same line
    sameAsA.characterName = a.characterName;
    sameAsA.subtitleEnglish = a.subtitleEnglish;
    sameAsA.audioClip = a.audioClip;
    DialogueLine otherClip = a; // the same text with another recording is another line
    otherClip.audioClip = Line("A", 1.0f).audioClip;

    DialogueSpeaker::EnqueueLines({a, b, a});
    EXPECT_FALSE(DialogueSpeaker::HaveAllLinesBeenSpoken({sameAsA}));
    DialogueSpeaker::RemoveLineIfInQueue(otherClip, false);
    EXPECT_EQ(QueuedSubtitles(), (std::vector<std::string>{"A", "B", "A"}));
    DialogueSpeaker::RemoveLineIfInQueue(sameAsA, false);
    EXPECT_EQ(QueuedSubtitles(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(DialogueSpeaker::HaveAllLinesBeenSpoken({a}));
    EXPECT_FALSE(DialogueSpeaker::HaveAllLinesBeenSpoken({a, b}));

    DialogueLine noClip = b;
    noClip.audioClip = nullptr;
    DialogueSpeaker::RemoveLineIfInQueue(noClip, false);
    EXPECT_EQ(QueuedSubtitles(), (std::vector<std::string>{"B"})) << "a line without a clip removes nothing";
    EXPECT_TRUE(DialogueSpeaker::HaveAllLinesBeenSpoken({noClip, DialogueLine{}})) << "never queued: spoken";

    DialogueSpeaker::EnqueueLines({a, b});
    DialogueSpeaker::RemoveAllLinesInQueue(false);
    EXPECT_TRUE(speaker->dialogueLines.empty());
    EXPECT_EQ(speaker->currentDialogueLine.characterName, "cell-44") << "a line taken from the queue is out of reach";
}

TEST_F(DialogueQueue, ALineCountsAsUnspokenThroughPreDelayPlaybackAndPostDelay)
{
    speaker->Initialize();
    DialogueLine line = Line("Step through when you are ready.", 1.0f);
    line.preDelay = 0.5f;
    line.postDelay = 0.5f;
    std::vector<std::string> journal;
    hub->dialogueLineBegin.Add(hub, [&](const DialogueLine& l) { journal.push_back("begin " + l.subtitleEnglish); });
    hub->dialogueLineEnd.Add(hub, [&](const DialogueLine& l) { journal.push_back("end " + l.subtitleEnglish); });

    DialogueSpeaker::EnqueueLine(line);
    int frames = 0, beganAt = -1, endedAt = -1;
    while (!DialogueSpeaker::HaveAllLinesBeenSpoken({line}) && frames < 600) {
        Step();
        ++frames;
        if (beganAt < 0 && !journal.empty()) beganAt = frames;
        if (endedAt < 0 && journal.size() == 2) endedAt = frames;
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"begin Step through when you are ready.", "end Step through when you are ready."}));
    EXPECT_NEAR(Seconds(beganAt), 0.5f, 2.5f * kFrame) << "begins after its pre-delay";
    EXPECT_NEAR(Seconds(endedAt - beganAt), 1.0f, 2.5f * kFrame) << "ends with its voice";
    EXPECT_NEAR(Seconds(frames - endedAt), 0.5f, 2.5f * kFrame) << "spoken once its post-delay has passed";
    EXPECT_EQ(speaker->currentDialogueLine, DialogueLine{});
    EXPECT_EQ(speaker->currentAudioSource.get(), speaker->GetComponent<engine::AudioSource>());
}

TEST_F(DialogueQueue, CuesFireOnceWhenThePlaybackPassesThemAndSkippingDropsTheRest)
{
    speaker->Initialize();
    DialogueLine line = Line("Cheer with me.", 1.0f);
    line.dialogueEvents = {{0.0f, "at zero"}, {0.5f, "half"}, {0.5f, "half again"}, {1.5f, "after the end"}};
    DialogueLine skipped = Line("You can skip me.", 2.0f);
    skipped.dialogueEvents = {{0.3f, "early"}, {1.2f, "late"}};
    std::vector<std::pair<std::string, float>> fired; // identifier, playback time when raised
    hub->dialogueCustomEvent.Add(hub, [&](const DialogueLineEvent& e) {
        fired.emplace_back(e.identifier, speaker->currentAudioSource->time());
    });

    DialogueSpeaker::EnqueueLines({line, skipped});
    ASSERT_TRUE(StepUntil([&] { return DialogueSpeaker::HaveAllLinesBeenSpoken({line}); }));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].first, "half");
    EXPECT_EQ(fired[1].first, "half again");
    // 0.5 s is exactly 30 frames of playback: the cue fires in the frame that reaches it.
    EXPECT_GE(fired[0].second, 0.5f);
    EXPECT_LT(fired[0].second, 0.5f + kFrame) << "on the first frame that reached it";

    fired.clear();
    ASSERT_TRUE(StepUntil([&] { return speaker->currentAudioSource->time() > 0.6f; }));
    ASSERT_TRUE(skip->sceneObject()->activeSelf());
    skip->Press();
    ASSERT_TRUE(StepUntil([&] { return DialogueSpeaker::HaveAllLinesBeenSpoken({skipped}); }));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, "early");
    EXPECT_FALSE(skip->sceneObject()->activeSelf());
}

TEST_F(DialogueQueue, RemovingTheSpeakingLineWithStopEndsItAsUsual)
{
    speaker->Initialize();
    DialogueLine line = Line("Those pieces look scattered.", 3.0f);
    line.postDelay = 0.25f;
    int ended = 0;
    hub->dialogueLineEnd.Add(hub, [&](const DialogueLine&) { ++ended; });
    DialogueSpeaker::EnqueueLine(line);
    ASSERT_TRUE(StepUntil([&] { return speaker->subtitleState == DialogueSpeaker::SUBTITLE_STATE::GOING; }));

    DialogueSpeaker::RemoveLineIfInQueue(line, false);
    Step(5);
    EXPECT_TRUE(speaker->currentAudioSource->isPlaying()) << "without alsoStopCurrentLine the voice goes on";
    DialogueSpeaker::RemoveLinesIfInQueue({line}, true);
    Step(2);
    EXPECT_FALSE(speaker->currentAudioSource->isPlaying());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(subtitle->text.empty());
    EXPECT_FALSE(DialogueSpeaker::HaveAllLinesBeenSpoken({line})) << "its post-delay still runs";
    Step(20);
    EXPECT_TRUE(DialogueSpeaker::HaveAllLinesBeenSpoken({line}));
}

TEST_F(DialogueQueue, QuietTimeGrowsOnlyWhileNothingIsQueuedOrSpeaking)
{
    speaker->Initialize();
    Step(31);
    EXPECT_NEAR(DialogueSpeaker::AmountSecondsQuiet(), 0.5f, 1.5f * kFrame);

    DialogueLine line = Line("Try walking around a little.", 1.0f);
    line.preDelay = 0.3f;
    line.postDelay = 0.3f;
    DialogueSpeaker::EnqueueLine(line);
    EXPECT_EQ(DialogueSpeaker::AmountSecondsQuiet(), 0.0f);
    ASSERT_TRUE(StepUntil([&] {
        EXPECT_EQ(DialogueSpeaker::AmountSecondsQuiet(), 0.0f);
        return DialogueSpeaker::HaveAllLinesBeenSpoken({line});
    }));
    Step(30);
    EXPECT_NEAR(DialogueSpeaker::AmountSecondsQuiet(), 0.5f, 1.5f * kFrame);
    EXPECT_EQ(engine::WalkQueries::Evaluate("dialogue.quiet", "").value.number, DialogueSpeaker::AmountSecondsQuiet());

    // Whatever else the last line's source plays is not quiet either.
    const float quiet = DialogueSpeaker::AmountSecondsQuiet();
    engine::AudioSource* source = speaker->currentAudioSource.get();
    ASSERT_NE(source, nullptr);
    source->clip = Line("A beep.", 1.0f).audioClip;
    source->Play();
    Step(30);
    EXPECT_EQ(DialogueSpeaker::AmountSecondsQuiet(), quiet);
}

TEST_F(DialogueQueue, NothingIsQueuedInTheDoorsOnlyEditionDuringWalkthroughsOrForAnInvalidLine)
{
    DialogueLine disabled = Line("Disabled.", 1.0f);
    disabled.disabled = true;
    DialogueLine noClip = Line("No voice.", 1.0f);
    noClip.audioClip = nullptr;
    const struct {
        const char* name;
        Configuration::DEMO_TYPE edition;
        bool testsRunning;
        DialogueLine line;
    } cases[] = {
        {"doors-only edition", Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY, false, Line("Hello.", 1.0f)},
        {"walkthrough running", Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO, true, Line("Hello.", 1.0f)},
        {"disabled line", Configuration::DEMO_TYPE::ORVA_FULL_DEMO, false, disabled},
        {"line without a clip", Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO, false, noClip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Configuration::InitializeForTesting(c.edition);
        engine::Application::testsRunning = c.testsRunning;
        speaker->Initialize();
        Step(10);
        DialogueSpeaker::EnqueueLine(c.line);
        DialogueSpeaker::EnqueueLines({c.line, c.line});
        DialogueSpeaker::EnqueueRandomLine({c.line, c.line}, 0);
        EXPECT_TRUE(speaker->dialogueLines.empty());
        Step(20);
        EXPECT_EQ(speaker->currentDialogueLine, DialogueLine{});
        EXPECT_NEAR(DialogueSpeaker::AmountSecondsQuiet(), Seconds(29), 1.5f * kFrame) << "quiet time keeps growing";
        engine::Application::testsRunning = false;
        TearDown();
    }
}

TEST_F(DialogueQueue, RandomLinesComeOnlyFromTheValidLinesFromMinIndexOn)
{
    BlockSpeaker();
    DialogueLine disabled = Line("Not me either.", 1.0f);
    disabled.disabled = true;
    const std::vector<DialogueLine> onlyFirstValid = {Line("Only me.", 1.0f), disabled};
    DialogueSpeaker::EnqueueRandomLine(onlyFirstValid, 1);
    EXPECT_TRUE(speaker->dialogueLines.empty());
    DialogueSpeaker::EnqueueRandomLine(onlyFirstValid, 5);
    EXPECT_TRUE(speaker->dialogueLines.empty());

    const std::vector<DialogueLine> lines = {Line("Faceless.", 1.0f), disabled, Line("One.", 1.0f), Line("Two.", 1.0f)};
    engine::Random::InitState(7);
    for (int i = 0; i < 40; ++i) DialogueSpeaker::EnqueueRandomLine(lines, 1);
    const std::vector<std::string> queued = QueuedSubtitles();
    ASSERT_EQ(queued.size(), 40u);
    const auto one = std::count(queued.begin(), queued.end(), "One.");
    const auto two = std::count(queued.begin(), queued.end(), "Two.");
    EXPECT_EQ(one + two, 40) << "only valid lines at index 1 and up";
    EXPECT_GT(one, 5);
    EXPECT_GT(two, 5);
}

TEST_F(DialogueQueue, ALineOfAnUnknownCharacterIsSkippedWithOneLogLine)
{
    speaker->Initialize();
    DialogueLine stranger = Line("Who am I?", 1.0f, "narrator");
    stranger.preDelay = 0.2f;
    const DialogueLine after = Line("Welcome, visitor.", 1.0f);
    std::vector<std::string> begun;
    hub->dialogueLineBegin.Add(hub, [&](const DialogueLine& l) { begun.push_back(l.subtitleEnglish); });

    DialogueSpeaker::EnqueueLines({stranger, after});
    EXPECT_FALSE(DialogueSpeaker::HaveAllLinesBeenSpoken({stranger}));
    Step(3);
    EXPECT_EQ(speaker->currentDialogueLine, stranger) << "current through its pre-delay";
    EXPECT_FALSE(DialogueSpeaker::HaveAllLinesBeenSpoken({stranger}));
    ASSERT_TRUE(StepUntil([&] { return DialogueSpeaker::HaveAllLinesBeenSpoken({stranger, after}); }));
    EXPECT_EQ(begun, (std::vector<std::string>{"Welcome, visitor."}));
    EXPECT_EQ(Log::CountContaining("of unknown character \"narrator\" skipped"), 1);
}

TEST_F(DialogueQueue, CompanionLinesWaitForTheirCompanionAndUseTheSpeakersOwnSource)
{
    speaker->Initialize();
    for (const char* character : {"cell-44", "cell-44-broken"}) {
        const DialogueLine line = Line("Hello there.", 1.0f, character);
        EXPECT_FALSE(speaker->IsCharacterReadyToSpeak(line)) << character << ": no companion yet";
        EXPECT_EQ(speaker->GetCharacterAudioSource(line), speaker->GetComponent<engine::AudioSource>()) << character;
    }
    EXPECT_TRUE(speaker->IsCharacterReadyToSpeak(Line("Hi.", 1.0f, "entity-1")));
    EXPECT_FALSE(speaker->IsCharacterReadyToSpeak(Line("Hi.", 1.0f, "someone")));
}

TEST_F(DialogueQueue, WalkthroughsReadTheQueueAndTheCurrentLine)
{
    BlockSpeaker();
    DialogueSpeaker::EnqueueLines({Line("One.", 1.0f), Line("Two.", 1.0f)});
    EXPECT_EQ(engine::WalkQueries::Evaluate("dialogue.queue", "").value.number, 2.0);
    EXPECT_EQ(engine::WalkQueries::Evaluate("dialogue.current", "").value.text, "Waiting for the companion.");
    EXPECT_EQ(engine::WalkQueries::Evaluate("object:Speaker.DialogueSpeaker.subtitleState", "").value.text, "NULL");
    DialogueSpeaker::PrepareForForcedLevelChange();
    EXPECT_EQ(engine::WalkQueries::Evaluate("dialogue.queue", "").value.number, 0.0);
    speaker->Initialize();
    EXPECT_EQ(engine::WalkQueries::Evaluate("dialogue.current", "").value.text, "none");
}

TEST_F(DialogueQueue, WithoutASpeakerTheStaticsDoNothingAndAnswerTheirFallbacks)
{
    const DialogueLine line = Line("Anyone there?", 1.0f);
    const auto checkFallbacks = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(DialogueSpeaker::GetInstance(), nullptr);
        DialogueSpeaker::EnqueueLine(line);
        DialogueSpeaker::EnqueueLines({line});
        DialogueSpeaker::EnqueueRandomLine({line}, 0);
        DialogueSpeaker::RemoveLineIfInQueue(line, true);
        DialogueSpeaker::RemoveLinesIfInQueue({line}, true);
        DialogueSpeaker::RemoveAllLinesInQueue(true);
        DialogueSpeaker::PrepareForForcedLevelChange();
        EXPECT_EQ(DialogueSpeaker::AmountSecondsQuiet(), 0.0f);
        EXPECT_TRUE(DialogueSpeaker::HaveAllLinesBeenSpoken({line}));
        EXPECT_TRUE(DialogueSpeaker::IsLineValid(line));
        EXPECT_EQ(engine::WalkQueries::Evaluate("dialogue.current", "").value.text, "none");
    };
    checkFallbacks("before it initialises");
    speaker->Initialize();
    DialogueSpeaker::EnqueueLine(line);
    Step(2);
    engine::Destroy(speaker->sceneObject());
    Step();
    checkFallbacks("after it is destroyed");
}

} // namespace
} // namespace dialoguetest
