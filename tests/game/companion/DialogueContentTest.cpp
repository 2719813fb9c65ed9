// Authored dialogue: the sample set-ups load through their types, and a line written without a
// clip speaks with the voice the content build made for it, or, when none was made, is
// dropped with one warning instead of playing a subtitle without a voice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/VoiceLines.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "game/companion/PlaySpaceDialogueSetup.h"
#include "tests/engine/TempDir.h"
#include "tests/game/companion/SpeakerFixture.h"

namespace dialoguetest {
namespace {

using namespace engine;

constexpr const char* kSample = "dialogue/SamplePlaySpaceDialogue.json";

class DialogueContent : public SpeakerTest {
protected:
    void SetUp() override
    {
        SpeakerTest::SetUp();
        previousRoot_ = Content::root();
        previousGenerated_ = Content::generatedRoot();
        Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    }
    void TearDown() override
    {
        AssetDatabase::Clear();
        Content::SetRoot(previousRoot_);
        Content::SetGeneratedRoot(previousGenerated_);
        SpeakerTest::TearDown();
    }

    static std::vector<const DialogueLine*> AllLines(const PlaySpaceDialogueSetup& s)
    {
        std::vector<const DialogueLine*> out;
        for (const auto* list : {&s.enter, &s.logicalPuzzleExplanation, &s.logicalPuzzleHint, &s.logicalPuzzleSolved,
                                 &s.doorPuzzleExplanation, &s.doorPuzzleHint, &s.doorPuzzleSolved, &s.custom})
            for (const DialogueLine& l : *list) out.push_back(&l);
        return out;
    }

    std::string previousRoot_, previousGenerated_;
};

TEST_F(DialogueContent, LinesWithoutAClipSpeakWithTheirGeneratedVoiceSharedByEveryCopy)
{
    Ref<PlaySpaceDialogueSetup> setup = AssetDatabase::Load<PlaySpaceDialogueSetup>(kSample);
    ASSERT_TRUE(setup) << kSample << " did not load as a PlaySpaceDialogueSetup";
    ASSERT_TRUE(setup->worldAudioSetup) << "its world set-up";
    EXPECT_EQ(setup->worldAudioSetup->playerDoingGood.size(), 3u);

    const std::vector<const DialogueLine*> lines = AllLines(*setup);
    ASSERT_EQ(lines.size(), 10u);
    for (const DialogueLine* l : lines) {
        SCOPED_TRACE(l->subtitleEnglish);
        // No skip: without the synthesiser the build has no voices, and that must show here.
        ASSERT_TRUE(l->audioClip) << "no generated voice in " << Content::generatedRoot()
                                  << ": the content build (espeak-ng) did not speak the sample lines";
        EXPECT_EQ(l->audioClip->path(), VoiceLines::ClipPathFor(l->characterName, l->subtitleEnglish));
        EXPECT_GT(l->audioClip->length(), 0.3f) << "a real recording, not a blip";
        EXPECT_TRUE(DialogueSpeaker::IsLineValid(*l));
    }
    const DialogueLine& first = setup->enter[0];
    EXPECT_EQ(first.position, DialogueLinePosition::MUST_BE_FACING_PLAYER);
    EXPECT_EQ(first.dialogueEvents, (std::vector<DialogueLineEvent>{{1.2f, "Cheer"}}));
    EXPECT_EQ(setup->enter[1].position, DialogueLinePosition::ANY_NEARBY_POSITION);

    // The same authored line read again (here after the asset was let go) is the same line.
    const DialogueLine kept = first;
    AssetDatabase::Clear();
    setup = AssetDatabase::Load<PlaySpaceDialogueSetup>(kSample);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->enter[0].audioClip.get(), kept.audioClip.get());
    EXPECT_EQ(setup->enter[0], kept);

    speaker->Initialize();
    DialogueSpeaker::EnqueueLine(Line("Blocking.", 1.0f, "cell-44"));
    Step(2);
    DialogueSpeaker::EnqueueLines(setup->enter);
    EXPECT_FALSE(DialogueSpeaker::HaveAllLinesBeenSpoken({kept}));
    DialogueSpeaker::RemoveLineIfInQueue(kept, false);
    ASSERT_EQ(speaker->dialogueLines.size(), 1u);
    EXPECT_EQ(speaker->dialogueLines[0].characterName, "entity-1");
}

TEST_F(DialogueContent, ALineWhoseVoiceWasNeverBuiltIsInvalidWithOneWarning)
{
    enginetest::TempDir emptyGenerated;
    Content::SetGeneratedRoot(emptyGenerated.path().string());
    Log::ClearRecord();
    const Ref<PlaySpaceDialogueSetup> setup = AssetDatabase::Load<PlaySpaceDialogueSetup>(kSample);
    ASSERT_TRUE(setup);
    const std::vector<const DialogueLine*> lines = AllLines(*setup);
    ASSERT_EQ(lines.size(), 10u) << "the lines keep their places in their lists";
    for (const DialogueLine* l : lines) EXPECT_FALSE(DialogueSpeaker::IsLineValid(*l)) << l->subtitleEnglish;
    EXPECT_EQ(Log::CountContaining("was not built"), 10 + 7) << "one warning per line, world set-up included";
    EXPECT_TRUE(Log::Contains("dialogue/SamplePlaySpaceDialogue.json: asset PlaySpaceDialogueSetup field \"enter[1]\": "
                              "no audioClip and voice clip \"generated/voice/"));

    speaker->Initialize();
    DialogueSpeaker::EnqueueLines(setup->enter);
    EXPECT_TRUE(speaker->dialogueLines.empty());
    EXPECT_EQ(Log::CountContaining("was not built"), 17) << "dropping them says nothing more";
}

TEST_F(DialogueContent, TheRigsSpeakerTemplateSpeaksAcrossASceneChangeUnderAPersistentParent)
{
    ASSERT_TRUE(SceneManager::LoadBuildList(std::string(THRESHOLD_SOURCE_CONTENT_DIR) + "/build.json"));
    const Ref<PlaySpaceDialogueSetup> setup = AssetDatabase::Load<PlaySpaceDialogueSetup>(kSample);
    ASSERT_TRUE(setup);
    const DialogueLine& line = setup->enter[1]; // entity-1: needs no companion
    ASSERT_TRUE(line.audioClip) << "no generated voice in " << Content::generatedRoot();

    SceneObject* rig = Make("CameraRig");
    DontDestroyOnLoad(rig);
    const Ref<ObjectTemplate> original = AssetDatabase::LoadTemplate("templates/rig/DialogueSpeaker.json");
    ASSERT_TRUE(original);
    SceneObject* object = Instantiate(original, &rig->transform());
    ASSERT_NE(object, nullptr);
    auto* s = object->GetComponent<DialogueSpeaker>();
    ASSERT_NE(s, nullptr);
    s->Initialize();
    EXPECT_EQ(DialogueSpeaker::GetInstance(), s);
    EXPECT_EQ(s->defaultAudioSource.get(), object->GetComponent<AudioSource>());
    ASSERT_TRUE(s->subtitleText && s->subtitleIcon && s->skipButton);
    EXPECT_FLOAT_EQ(s->subtitleIcon->anchoredPosition.y, s->iconOriginalYPos - DialogueSpeaker::kIconTravel);
    EXPECT_FALSE(s->skipButton->sceneObject()->activeSelf());

    DialogueSpeaker::EnqueueLine(line);
    ASSERT_TRUE(StepUntil([&] { return s->subtitleState == DialogueSpeaker::SUBTITLE_STATE::GOING; }));
    EXPECT_EQ(s->subtitleText->text, "Welcome, visitor. ");
    EXPECT_TRUE(s->skipButton->sceneObject()->activeInHierarchy());

    SceneManager::LoadScene("LevelTransition");
    Step(2);
    ASSERT_EQ(DialogueSpeaker::GetInstance(), s) << "the speaker lives with the rig";
    EXPECT_TRUE(s->currentAudioSource->isPlaying()) << "the line goes on through the load";
    ASSERT_TRUE(StepUntil([&] { return DialogueSpeaker::HaveAllLinesBeenSpoken({line}); }));
    EXPECT_EQ(s->subtitleIcon->GetComponent<Image>()->texture, s->entity1);
    EXPECT_TRUE(s->subtitleText->text.empty());
    EXPECT_FALSE(s->skipButton->sceneObject()->activeSelf());
    SceneManager::SetBuildList({});
}

} // namespace
} // namespace dialoguetest
