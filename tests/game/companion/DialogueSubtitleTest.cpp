// Subtitles: how a line's text splits into sentence-sized parts, how long each part stays, how
// fast its characters are typed, and that nothing outlives the voice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/companion/SpeakerFixture.h"

namespace dialoguetest {
namespace {

TEST(DialogueFindPeriod, PartsEndAtTheLastSentenceEndUpToIndex31ElseTheFirstAfterIt)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {"A", 0},
        {"Hello there. This door is a bit sticky. Push harder.", 13}, // marks at 11, 38, 51
        {"This door is a bit sticky. Push harder.", 27},
        {"Push harder.", 12},
        {"The pieces line up only if you stand where the warm light was. Try again.", 63}, // first mark at 61
        {"Hi. Yes! Go? Now. It is done.", 29},          // 32 characters or fewer: one part
        {"One. Two. Three. Four. Five. Six seven eight nine.", 29}, // the last end at or before index 31
        {"Wait. The door is still so shut. Then more.", 33},        // a mark at 31 still counts
        {"Wait. The door is still shut now. Then more.", 6},        // one at 32 does not
        {"Is it? Then we go on! Far enough. Here.", 22},              // '!' and '?' end sentences too
        {"A mark without a space.Is not an end of anything at all.", 56},
    };
    for (const auto& c : cases) EXPECT_EQ(DialogueSpeaker::FindPeriod(c.text), c.expected) << '"' << c.text << '"';
}

struct Part {
    std::string text;
    float seconds;    // how long it stays
    bool cutByVoice;  // the voice stopped before its time was up
};

struct SubtitleCase {
    const char* name;
    const char* subtitle;
    float clipSeconds;
    float customSubtitleLength;
    std::vector<Part> parts;
};

// One frame of what the widget showed.
struct Shown {
    std::string text;
    int visible;
};

class DialogueSubtitles : public SpeakerTest {};

TEST_F(DialogueSubtitles, PartsShareTheLineTimeAndTypeOutUntilTheirLastSecond)
{
    const std::vector<SubtitleCase> cases = {
        {"three sentences of 52 characters", "Hello there. This door is a bit sticky. Push harder.", 5.2f, 0.0f,
         {{"Hello there. ", 1.3f, false}, {"This door is a bit sticky. ", 2.7f, false}, {"Push harder.", 1.2f, false}}},
        {"73 characters with no end at or before index 31",
         "The pieces line up only if you stand where the warm light was. Try again.", 14.6f, 0.0f,
         {{"The pieces line up only if you stand where the warm light was. ", 12.6f, false}, {"Try again.", 2.0f, false}}},
        {"32 characters or fewer are one part", "Hi. Yes! Go? Now. It is done.", 3.0f, 0.0f,
         {{"Hi. Yes! Go? Now. It is done.", 3.0f, false}}},
        {"the voice ends early: the rest is never shown", "Hello there. This door is a bit sticky. Push harder.", 2.0f, 6.0f,
         {{"Hello there. ", 1.5f, false}, {"This door is a bit sticky. ", 0.5f, true}}},
        {"a line of a second or less shows whole", "Ow.", 0.8f, 0.0f, {{"Ow.", 0.8f, false}}},
        {"a later part of a second or less shows whole",
         "The pieces line up only if you stand where the warm light was. Try again.", 7.3f, 0.0f,
         {{"The pieces line up only if you stand where the warm light was. ", 6.3f, false}, {"Try again.", 1.0f, false}}},
        {"a part typed faster than the frames still ends whole",
         "Six short words, then a very long stretch of text that must type fast", 1.61f, 0.0f,
         {{"Six short words, then a very long stretch of text that must type fast", 1.61f, false}}},
    };
    speaker->Initialize();
    for (const SubtitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        subtitle->maxVisibleCharacters = 7; // whatever the previous line left
        DialogueLine line = Line(c.subtitle, c.clipSeconds);
        line.customSubtitleLength = c.customSubtitleLength;
        DialogueSpeaker::EnqueueLine(line);

        std::vector<Shown> frames;
        ASSERT_TRUE(StepUntil([&] {
            frames.push_back({subtitle->text, subtitle->maxVisibleCharacters});
            return DialogueSpeaker::HaveAllLinesBeenSpoken({line});
        }));

        // Consecutive frames showing one text are one part.
        std::vector<std::vector<Shown>> shownParts;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].text.empty()) continue;
            if (i == 0 || frames[i - 1].text != frames[i].text) shownParts.emplace_back();
            shownParts.back().push_back(frames[i]);
        }
        ASSERT_EQ(shownParts.size(), c.parts.size());
        for (size_t p = 0; p < c.parts.size(); ++p) {
            const Part& expected = c.parts[p];
            const std::vector<Shown>& shown = shownParts[p];
            const int length = static_cast<int>(expected.text.size());
            SCOPED_TRACE("part " + std::to_string(p) + " \"" + expected.text + "\"");
            EXPECT_EQ(shown.front().text, expected.text);
            EXPECT_NEAR(Seconds(static_cast<int>(shown.size())), expected.seconds, 2.5f * kFrame);
            if (expected.cutByVoice) continue;
            // Typed one by one until a second before its time is up, then whole: character n
            // (from 1) shows once (n - 1) / length of the typing time has passed.
            size_t firstWhole = 0;
            while (firstWhole < shown.size() && shown[firstWhole].visible < length) ++firstWhole;
            ASSERT_LT(firstWhole, shown.size()) << "never shown whole";
            const float typing = std::max(0.0f, expected.seconds - 1.0f);
            EXPECT_NEAR(Seconds(static_cast<int>(firstWhole)), typing * static_cast<float>(length - 1) / static_cast<float>(length),
                        1.5f * kFrame);
            for (size_t f = 1; f < shown.size(); ++f) EXPECT_GE(shown[f].visible, shown[f - 1].visible) << "frame " << f;
            if (expected.seconds > 1.0f) EXPECT_LT(shown.front().visible, length / 4) << "typing starts near empty";
        }
        EXPECT_EQ(speaker->subtitleState, DialogueSpeaker::SUBTITLE_STATE::NULL_);
    }
}

TEST_F(DialogueSubtitles, IconSlidesInWithTheCharactersImageAndOutAfterTheLine)
{
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "from above" : "from below");
        SetUp();
        speaker->invertAnimation = inverted;
        speaker->Initialize();
        const float hidden = kIconY + (inverted ? 250.0f : -250.0f);
        EXPECT_FLOAT_EQ(icon->anchoredPosition.y, hidden);
        EXPECT_FALSE(iconImage->enabled()) << "drawn while it rests off screen";
        EXPECT_FALSE(skip->sceneObject()->activeSelf());

        const DialogueLine line = Line("The door is open.", 3.0f);
        DialogueSpeaker::EnqueueLine(line);
        ASSERT_TRUE(StepUntil([&] { return speaker->subtitleState == DialogueSpeaker::SUBTITLE_STATE::GOING; }));
        EXPECT_EQ(iconImage->texture, "icons/entity.png");
        EXPECT_TRUE(iconImage->enabled());
        EXPECT_TRUE(skip->sceneObject()->activeSelf());
        Step(30);
        EXPECT_NEAR(icon->anchoredPosition.y, (kIconY + hidden) / 2.0f, 250.0f * 2.0f * kFrame) << "half way at 0.5 s";
        Step(31);
        EXPECT_FLOAT_EQ(icon->anchoredPosition.y, kIconY);
        EXPECT_FLOAT_EQ(icon->anchoredPosition.x, 30.0f);

        ASSERT_TRUE(StepUntil([&] { return speaker->subtitleState == DialogueSpeaker::SUBTITLE_STATE::NULL_; }));
        EXPECT_FALSE(skip->sceneObject()->activeSelf());
        Step(61);
        EXPECT_FLOAT_EQ(icon->anchoredPosition.y, hidden);
        EXPECT_FALSE(iconImage->enabled());
        TearDown();
    }
}

} // namespace
} // namespace dialoguetest
