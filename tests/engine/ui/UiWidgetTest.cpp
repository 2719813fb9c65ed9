// Slider, toggle, drop-down and the flip-book video player.

#include <stb_image_write.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/input/Input.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VideoPlayer.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class UiWidgetTest : public enginetest::EngineTest {
protected:
    // A slider over x 100..300 at y 100..120 whose handle slides over the whole of it.
    Slider* MakeSlider(SceneObject* canvas)
    {
        SceneObject* o = uitest::MakeRect("Slider", canvas, 100, 100, 200, 20);
        o->AddComponent<Image>();
        SceneObject* area = uitest::MakeRect("Area", o, 0, 0, 200, 20);
        SceneObject* fill = uitest::MakeRect("Fill", o, 0, 0, 0, 0);
        fill->AddComponent<Image>()->raycastTarget = false;
        SceneObject* handle = uitest::MakeRect("Handle", area, 0, 0, 10, 20);
        handle->AddComponent<Image>();
        handle->GetComponent<RectTransform>()->pivot = {0.5f, 0.0f}; // centred on its value
        auto* s = o->AddComponent<Slider>();
        s->handleRect = handle->GetComponent<RectTransform>();
        s->fillRect = fill->GetComponent<RectTransform>();
        return s;
    }
    void Touch(TouchPhase phase, Vector2 p)
    {
        Input::QueueTouch(0, phase, p);
        Step();
    }
    void Click(const std::string& path)
    {
        std::string why;
        ASSERT_TRUE(EventSystem::QueueClick(path, why)) << why;
        Step();
    }
};

TEST_F(UiWidgetTest, SliderClampsRoundsAndNotifiesOnlyOnChange)
{
    SceneObject* canvas = uitest::MakeCanvas();
    Slider* s = MakeSlider(canvas);
    std::vector<float> heard;
    s->onValueChanged.Add([&](float v) { heard.push_back(v); });
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    } cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 2.0f, 1.0f},   {0, 1, false, -1.0f, 0.0f},
        {0, 10, true, 3.4f, 3.0f},   {0, 10, true, 3.6f, 4.0f},   {0, 10, true, 42.0f, 10.0f},
        {-5, 5, false, 0.0f, 0.0f},  {0, 1, false, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->SetValueWithoutNotify(c.min + 0.5f); // a value other than the expected one, silently
        heard.clear();
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value, c.expected) << c.set;
        ASSERT_EQ(heard.size(), c.expected != c.min + 0.5f ? 1u : 0u) << c.set;
    }
    heard.clear();
    s->SetValue(s->value); // unchanged: nothing raised
    s->SetValueWithoutNotify(0.0f);
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(s->value, 0.0f);
}

TEST_F(UiWidgetTest, SliderFollowsAPressAndADragAndMovesItsFillAndHandle)
{
    SceneObject* canvas = uitest::MakeCanvas();
    Slider* s = MakeSlider(canvas);
    Step();
    Touch(TouchPhase::Began, {150, 110}); // a quarter of the way along
    EXPECT_NEAR(s->value, 0.25f, 1e-4);
    EXPECT_NEAR(s->fillRect->screenRect().width, 50.0f, 1e-3);
    EXPECT_NEAR(s->handleRect->screenRect().center().x, 150.0f, 1e-3);
    // Dragging the handle from where it was grabbed, past the end: clamped at the maximum.
    Touch(TouchPhase::Moved, {200, 110});
    EXPECT_NEAR(s->value, 0.5f, 1e-4);
    Touch(TouchPhase::Moved, {400, 115});
    EXPECT_FLOAT_EQ(s->value, 1.0f);
    Touch(TouchPhase::Ended, {400, 115});
    // Grabbing the handle off its centre does not make it jump.
    s->SetValueWithoutNotify(0.5f);
    Touch(TouchPhase::Began, {203, 110});
    EXPECT_NEAR(s->value, 0.5f, 1e-4);
    Touch(TouchPhase::Moved, {253, 110});
    EXPECT_NEAR(s->value, 0.75f, 1e-4);
    Touch(TouchPhase::Ended, {253, 110});
    // Not interactable: pointers leave it alone.
    s->interactable = false;
    Touch(TouchPhase::Began, {110, 110});
    Touch(TouchPhase::Ended, {110, 110});
    EXPECT_NEAR(s->value, 0.75f, 1e-4);
}

TEST_F(UiWidgetTest, ToggleFlipsOnClickShowsItsGraphicAndCanBeSetSilently)
{
    SceneObject* canvas = uitest::MakeCanvas();
    SceneObject* o = uitest::MakeRect("Toggle", canvas, 0, 0, 40, 40);
    o->AddComponent<Image>();
    Image* check = uitest::MakeRect("Check", o, 10, 10, 20, 20)->AddComponent<Image>();
    auto* t = o->AddComponent<Toggle>();
    t->graphic = check;
    std::vector<bool> heard;
    t->onValueChanged.Add([&](bool v) { heard.push_back(v); });
    Step();
    EXPECT_TRUE(check->enabled());

    Click("Canvas/Toggle");
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(check->enabled());
    Click("Canvas/Toggle");
    EXPECT_TRUE(t->isOn);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));

    t->SetIsOnWithoutNotify(false);
    t->SetIsOn(false);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(check->enabled());
}

TEST_F(UiWidgetTest, DropdownOpensAListPicksAnEntryAndClosesOnAPressOutside)
{
    SceneObject* canvas = uitest::MakeCanvas();
    SceneObject* o = uitest::MakeRect("Dropdown", canvas, 100, 400, 200, 30);
    o->AddComponent<Image>();
    Text* caption = uitest::MakeRect("Caption", o, 0, 0, 200, 30)->AddComponent<Text>();
    auto* d = o->AddComponent<Dropdown>();
    d->captionText = caption;
    d->AddOptions({"Augmented Reality", "Touch Controls", "Mouse Only"});
    std::vector<int> heard;
    d->onValueChanged.Add([&](int v) { heard.push_back(v); });
    Step();
    EXPECT_EQ(caption->text, "Augmented Reality");

    Click("Canvas/Dropdown");
    ASSERT_TRUE(d->isExpanded());
    // The items hang below the dropdown, one item height each.
    const Rect item1 = Find("Canvas/Dropdown/Dropdown List/Item 1")->GetComponent<RectTransform>()->screenRect();
    EXPECT_LT(item1.yMax(), 400.0f);
    EXPECT_NEAR(item1.height, 30.0f, 1e-3);
    // Picked with a finger, as a player would.
    Touch(TouchPhase::Began, item1.center());
    Touch(TouchPhase::Ended, item1.center());
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value, 1);
    EXPECT_EQ(caption->text, "Touch Controls");
    EXPECT_EQ(heard, std::vector<int>{1});
    Step(); // the closed list is freed at the end of the frame
    EXPECT_EQ(Find("Canvas/Dropdown/Dropdown List"), nullptr);

    // A press beside the open list closes it without a change.
    Click("Canvas/Dropdown");
    ASSERT_TRUE(d->isExpanded());
    Touch(TouchPhase::Began, {900, 100});
    Touch(TouchPhase::Ended, {900, 100});
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value, 1);

    d->SetValueWithoutNotify(7); // clamped to the last option, silently
    EXPECT_EQ(d->value, 2);
    EXPECT_EQ(caption->text, "Mouse Only");
    EXPECT_EQ(heard.size(), 1u);
}

// Flip-book frames as solid-colour textures, frame i with red = i / 10.
std::vector<std::unique_ptr<Texture2D>> Frames(int n)
{
    std::vector<std::unique_ptr<Texture2D>> out;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<Texture2D>(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) t->SetPixel(x, y, Color{i / 10.0f, 0, 0, 1});
        out.push_back(std::move(t));
    }
    return out;
}

TEST_F(UiWidgetTest, VideoPlayerAdvancesAtItsFrameRateAndLoopsOrStops)
{
    SceneObject* canvas = uitest::MakeCanvas();
    SceneObject* o = uitest::MakeRect("Video", canvas, 0, 0, 64, 64);
    auto* display = o->AddComponent<RawImage>();
    auto* v = o->AddComponent<VideoPlayer>();
    v->frameRate = 10.0f;
    v->targetRawImage = display;
    EXPECT_FALSE(v->isPrepared());
    v->SetFrames(Frames(3));
    ASSERT_TRUE(v->isPrepared());
    const Texture2D* shown = v->texture();
    EXPECT_EQ(display->GetTexture(), shown);
    v->Play();

    struct Step_ {
        int frames;   // 1/60 s frames to run
        int expected; // flip-book frame after them
    } steps[] = {{3, 0}, {3, 1}, {6, 2}, {6, 0}, {6, 1}}; // 0.05 s, 0.1 s, 0.2 s, 0.3 s (wrapped), 0.4 s
    for (const Step_& s : steps) {
        Step(s.frames);
        EXPECT_EQ(v->frame, s.expected) << "at " << v->time();
        EXPECT_NEAR(v->texture()->GetPixel(0, 0).r, s.expected / 10.0f, 0.01f);
        EXPECT_EQ(v->texture(), shown); // one texture object throughout
    }
    v->Stop();
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(v->frame, 0);

    v->isLooping = false;
    v->Play();
    Step(30);
    EXPECT_EQ(v->frame, 2);
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(UiWidgetTest, VideoPlayerReadsFramesFromContentAndNamesTheOneThatIsMissing)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("threshold-ui-video-" + std::to_string(::getpid()));
    fs::create_directories(dir / "video");
    const unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_NE(stbi_write_png((dir / "video/a.png").string().c_str(), 2, 2, 4, blue, 8), 0);
    const std::string previous = Content::root();
    Content::SetRoot(dir.string());
    Log::ClearRecord();

    SceneObject* canvas = uitest::MakeCanvas();
    auto* v = uitest::MakeRect("Video", canvas, 0, 0, 10, 10)->AddComponent<VideoPlayer>();
    v->frames = {"video/a.png", "video/missing.png", "../outside.png"};
    v->Prepare();
    EXPECT_TRUE(v->isPrepared());
    EXPECT_EQ(v->frameCount(), 1);
    EXPECT_NEAR(v->texture()->GetPixel(1, 1).b, 1.0f, 1e-3);
    EXPECT_TRUE(Log::Contains("object \"Canvas/Video\" VideoPlayer.frames[1]: texture \"video/missing.png\": no such file"));
    EXPECT_TRUE(Log::Contains("VideoPlayer.frames[2]: texture \"../outside.png\": path must not leave the content folder"));

    auto* none = uitest::MakeRect("Empty", canvas, 0, 0, 10, 10)->AddComponent<VideoPlayer>();
    none->frames = {"video/missing.png"};
    none->Play();
    EXPECT_FALSE(none->isPrepared());
    EXPECT_FALSE(none->isPlaying());
    EXPECT_EQ(none->texture(), nullptr);

    TextureLibrary::Clear(); // its images came from this folder
    Content::SetRoot(previous);
    fs::remove_all(dir);
}

} // namespace
