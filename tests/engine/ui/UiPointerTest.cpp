// Pointer routing: what a press hits, which widget hears it, and scripted clicks.

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouting.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class UiPointerTest : public enginetest::EngineTest {
protected:
    Image* MakeImage(const std::string& name, SceneObject* parent, float x, float y, float w, float h)
    {
        return uitest::MakeRect(name, parent, x, y, w, h)->AddComponent<Image>();
    }
    // A button with a label child, counting its clicks.
    Button* MakeButton(const std::string& name, SceneObject* parent, float x, float y, int& clicks)
    {
        Image* face = MakeImage(name, parent, x, y, 100, 40);
        auto* label = uitest::MakeRect("Label", face->sceneObject(), 0, 0, 100, 40)->AddComponent<Text>();
        label->raycastTarget = true; // a label in the way must let the press through to the button
        auto* b = face->sceneObject()->AddComponent<Button>();
        b->onClick.Add([&clicks] { ++clicks; });
        return b;
    }
    void Tap(Vector2 p)
    {
        Input::QueueTouch(3, TouchPhase::Began, p);
        Step();
        Input::QueueTouch(3, TouchPhase::Ended, p);
        Step();
    }
    void MouseClick(Vector2 p)
    {
        Input::QueueMouseMove(p);
        Input::QueueMouseButton(0, true);
        Step();
        Input::QueueMouseButton(0, false);
        Step();
    }
    static std::string NameAt(Vector2 p)
    {
        SceneObject* o = UiTree::Raycast(p);
        return o ? o->name : "none";
    }
};

TEST_F(UiPointerTest, HitTestingGoesTopDownBySortOrderThenHierarchy)
{
    SceneObject* high = uitest::MakeCanvas("High", 5);
    SceneObject* low = uitest::MakeCanvas("Low", 0);
    MakeImage("LowImage", low, 0, 0, 100, 100);
    MakeImage("HighImage", high, 50, 50, 100, 100);
    SceneObject* parent = MakeImage("Parent", low, 200, 0, 100, 100)->sceneObject();
    MakeImage("Child", parent, 0, 0, 50, 50);      // children draw over their parent
    MakeImage("Later", low, 240, 0, 100, 100);     // later siblings over earlier ones
    MakeImage("Ghost", high, 400, 0, 100, 100)->raycastTarget = false;
    MakeImage("UnderGhost", low, 400, 0, 100, 100);

    struct Case {
        Vector2 at;
        const char* expected;
    } cases[] = {
        {{25, 25}, "LowImage"},    {{75, 75}, "HighImage"}, {{140, 140}, "HighImage"},
        {{210, 10}, "Child"},      {{220, 80}, "Parent"},   {{245, 10}, "Later"},
        {{450, 50}, "UnderGhost"}, {{99.9f, 99.9f}, "HighImage"}, {{600, 600}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameAt(c.at), c.expected) << c.at.x << ", " << c.at.y;

    // A canvas raised above the other changes the answer where they overlap.
    low->GetComponent<Canvas>()->sortingOrder = 10;
    EXPECT_EQ(NameAt({75, 75}), "LowImage");
}

TEST_F(UiPointerTest, CanvasGroupsMultiplyAlphaAndCanLetPointersThrough)
{
    SceneObject* canvas = uitest::MakeCanvas();
    MakeImage("Under", canvas, 0, 0, 100, 100);
    SceneObject* outer = uitest::MakeRect("Outer", canvas, 0, 0, 100, 100);
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    SceneObject* inner = uitest::MakeRect("Inner", outer, 0, 0, 100, 100);
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* top = MakeImage("Top", inner, 0, 0, 100, 100);

    std::vector<UiElement> elements;
    UiTree::Collect(elements);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1].graphic, top);
    EXPECT_FLOAT_EQ(elements[1].groupAlpha, 0.25f);
    EXPECT_EQ(top->VertexColor(elements[1].groupAlpha).a, 64);
    EXPECT_EQ(NameAt({50, 50}), "Top");

    outerGroup->blocksRaycasts = false;
    EXPECT_EQ(NameAt({50, 50}), "Under");
    EXPECT_TRUE(PointerRouting::IsOverUi({50, 50}));
    EXPECT_FALSE(PointerRouting::IsOverUi({150, 50}));
}

TEST_F(UiPointerTest, ButtonsClickWithTouchesAndTheMouseOnlyWhenInteractable)
{
    SceneObject* canvas = uitest::MakeCanvas();
    int clicks = 0;
    Button* button = MakeButton("Button", canvas, 100, 100, clicks);
    Step();

    Tap({150, 120});
    EXPECT_EQ(clicks, 1);
    MouseClick({110, 130});
    EXPECT_EQ(clicks, 2);
    MouseClick({300, 300}); // beside it
    EXPECT_EQ(clicks, 2);

    // A touch echoed as a mouse press in the same frame is still one click.
    Input::QueueTouch(2, TouchPhase::Began, {150, 120});
    Input::QueueMouseMove({150, 120});
    Input::QueueMouseButton(0, true);
    Step();
    Input::QueueTouch(2, TouchPhase::Ended, {150, 120});
    Input::QueueMouseButton(0, false);
    Step();
    EXPECT_EQ(clicks, 3);
    clicks = 2;

    // Pressed on the button, released elsewhere: no click.
    Input::QueueTouch(1, TouchPhase::Began, {150, 120});
    Step();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    Input::QueueTouch(1, TouchPhase::Moved, {400, 400});
    Step();
    Input::QueueTouch(1, TouchPhase::Ended, {400, 400});
    Step();
    EXPECT_EQ(clicks, 2);

    button->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(clicks, 2);
    button->interactable = true;
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
}

TEST_F(UiPointerTest, ColourTintFollowsHoverPressAndDisabledStates)
{
    SceneObject* canvas = uitest::MakeCanvas();
    int clicks = 0;
    Button* button = MakeButton("Button", canvas, 100, 100, clicks);
    button->colors.highlightedColor = Color{0.9f, 0.9f, 0.9f, 1};
    button->colors.pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
    button->colors.disabledColor = Color{0.3f, 0.3f, 0.3f, 0.5f};
    Graphic* face = button->targetGraphic.get();
    ASSERT_NE(face, nullptr);
    Step();
    EXPECT_EQ(face->tint, Color::white);
    Input::QueueMouseMove({150, 120});
    Step();
    EXPECT_EQ(face->tint, button->colors.highlightedColor);
    Input::QueueMouseButton(0, true);
    Step();
    EXPECT_EQ(face->tint, button->colors.pressedColor);
    Input::QueueMouseButton(0, false);
    Input::QueueMouseMove({500, 500});
    Step();
    EXPECT_EQ(face->tint, Color::white);
    button->interactable = false;
    Step();
    EXPECT_EQ(face->tint, button->colors.disabledColor);
}

TEST_F(UiPointerTest, ScriptedClicksRefuseWhatAPointerCouldNotClick)
{
    SceneObject* canvas = uitest::MakeCanvas();
    int clicks = 0;
    MakeButton("Ok", canvas, 0, 0, clicks);
    MakeButton("Locked", canvas, 200, 0, clicks)->interactable = false;
    MakeButton("Hidden", canvas, 400, 0, clicks)->sceneObject()->SetActive(false);
    MakeButton("Covered", canvas, 600, 0, clicks);
    MakeImage("Cover", canvas, 600, 0, 100, 40);
    MakeImage("Plain", canvas, 800, 0, 100, 40);
    Step();

    struct Case {
        const char* path;
        const char* reason; // empty: accepted
    } cases[] = {
        {"Canvas/Ok", ""},
        {"Canvas/Missing", "no object \"Canvas/Missing\""},
        {"Canvas/Locked", "is not interactable"},
        {"Canvas/Hidden", "is inactive"},
        {"Canvas/Covered", "is covered at its centre (650, 20) by \"Canvas/Cover\""},
        {"Canvas/Plain", "has no Button, Toggle, Dropdown or Slider"},
    };
    for (const Case& c : cases) {
        std::string why;
        const bool ok = EventSystem::QueueClick(c.path, why);
        EXPECT_EQ(ok, std::string(c.reason).empty()) << c.path << ": " << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    }
    EXPECT_EQ(clicks, 0); // clicked in the next frame, as a press would be
    Step();
    EXPECT_EQ(clicks, 1);
}

} // namespace
