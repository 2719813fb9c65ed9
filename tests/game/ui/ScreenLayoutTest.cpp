// Every screen of the game on the window shapes players bring, phones held either way
// included: nothing drawn past the screen's edges, no label too small to read, losing lines
// to its box or breaking inside a word.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/math/Vector2.h"
#include "engine/core/Screen.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "game/core/Configuration.h"
#include "game/core/SaveData.h"
#include "tests/engine/EngineFixture.h"

namespace {

using namespace engine;

class ScreenLayoutTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousRoot_ = Content::root();
        Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
        SaveData::Reset();
        ASSERT_TRUE(SceneManager::LoadBuildList(std::string(THRESHOLD_SOURCE_CONTENT_DIR) + "/build.json"));
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        SceneManager::SetBuildList({});
        SaveData::Reset();
        Content::SetRoot(previousRoot_);
        Screen::width = 1280;
        Screen::height = 720;
    }

    std::string previousRoot_;
};

std::string Where(const std::string& scene, Vector2 screen, const Graphic* g)
{
    return scene + " at " + std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)) +
           ": " + g->sceneObject()->name + " (" + g->sceneObject()->transform().root()->sceneObject()->name + ")";
}

bool Inside(const Rect& r, Vector2 screen)
{
    constexpr float kSlack = 0.5f; // rounding of glyph positions to whole pixels
    return r.xMin() >= -kSlack && r.yMin() >= -kSlack && r.xMax() <= screen.x + kSlack && r.yMax() <= screen.y + kSlack;
}

const Vector2 kScreens[] = {{360, 640}, {640, 360}, {1280, 720}, {720, 1280}, {1920, 1080}};

// Every drawn element on the screen at its present size: inside the screen, and every label
// readable, whole in its box and broken only between words. Returns how many labels it saw.
int CheckShownElements(const std::string& label, Vector2 screen)
{
    int texts = 0;
    std::vector<UiElement> elements;
    UiTree::Collect(elements);
    for (const UiElement& e : elements) {
        const std::string where = Where(label, screen, e.graphic);
        auto* text = dynamic_cast<Text*>(e.graphic);
        if (!text) {
            EXPECT_TRUE(Inside(e.screenRect, screen)) << where;
            continue;
        }
        if (text->text.empty()) continue;
        ++texts;
        // Even the smallest window, 360 pixels across, keeps every label readable.
        EXPECT_GE(static_cast<float>(text->fontSize) * e.scale, 9.0f) << where << ": too small to read";
        const TextLayout shown = text->Layout(e.screenRect, e.scale);
        const VerticalWrapMode vertical = text->verticalOverflow;
        text->verticalOverflow = VerticalWrapMode::Overflow;
        const int lines = text->Layout(e.screenRect, e.scale).lineCount;
        text->verticalOverflow = vertical;
        EXPECT_EQ(shown.lineCount, lines) << where << ": lines cut off by the box";
        for (size_t q = 0; q < shown.quads.size(); ++q) {
            const TextLayout::Quad& quad = shown.quads[q];
            EXPECT_TRUE(Inside(quad.rect, screen)) << where << ": character " << quad.characterIndex;
            // Neighbouring characters with the second further left: the line broke
            // inside a word, which happens only when the word is wider than the box.
            if (q > 0 && shown.quads[q - 1].characterIndex + 1 == quad.characterIndex)
                EXPECT_GT(quad.rect.x, shown.quads[q - 1].rect.x) << where << ": a word broken at character "
                                                                  << quad.characterIndex;
        }
    }
    return texts;
}

void SetScreen(Vector2 screen)
{
    Screen::width = static_cast<int>(screen.x);
    Screen::height = static_cast<int>(screen.y);
}

TEST_F(ScreenLayoutTest, EveryScreenFitsPortraitAndLandscapeWindows)
{
    int texts = 0;
    for (int index = 0; index < SceneManager::sceneCountInBuildSettings(); ++index) {
        const std::string scene = SceneManager::buildList()[index].name;
        ASSERT_TRUE(SceneManager::LoadSceneNow(index)) << scene;
        for (const Vector2 screen : kScreens) {
            SetScreen(screen);
            texts += CheckShownElements(scene, screen);
        }
    }
    EXPECT_GT(texts, 20) << "the screens' labels were not found; this test shows nothing";
}

// The rig's subtitles with a long part showing, the icon in and the skip button up.
TEST_F(ScreenLayoutTest, DialogueSubtitlesFitPortraitAndLandscapeWindows)
{
    const Ref<ObjectTemplate> speaker = AssetDatabase::LoadTemplate("templates/rig/DialogueSpeaker.json");
    ASSERT_TRUE(speaker);
    SceneObject* object = Instantiate(speaker);
    ASSERT_NE(object, nullptr);
    auto* text = object->GetComponentInChildren<Text>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->sceneObject()->name, "Subtitle");
    // Longer than most parts get: a sentence of 90 characters with no end before index 31.
    text->text = "The pieces only line up from one place, so walk slowly around them and watch the far wall. ";
    for (const Vector2 screen : kScreens) {
        SetScreen(screen);
        EXPECT_EQ(CheckShownElements("dialogue speaker", screen), 2) << "the subtitle and the skip label";
        std::vector<UiElement> elements;
        UiTree::Collect(elements);
        Rect subtitle, icon, skip;
        for (const UiElement& e : elements) {
            const std::string& name = e.graphic->sceneObject()->name;
            if (name == "Subtitle") subtitle = e.screenRect;
            if (name == "CharacterIcon") icon = e.screenRect;
            if (name == "SkipButton") skip = e.screenRect;
        }
        // Nothing covers the subtitle's box: the icon is left of it, the button right of it.
        EXPECT_LE(icon.xMax(), subtitle.xMin()) << screen.x << "x" << screen.y;
        EXPECT_LE(subtitle.xMax(), skip.xMin()) << screen.x << "x" << screen.y;
        EXPECT_LT(subtitle.yMin(), screen.y * 0.2f) << "near the bottom";
    }
}

} // namespace
