// Rectangles under anchors, pivots and canvas scaling, in canvas units and screen pixels.

#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTree.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class UiLayoutTest : public enginetest::EngineTest {
protected:
    void TearDown() override
    {
        EngineTest::TearDown();
        Screen::width = 1280;
        Screen::height = 720;
    }
};

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what)
{
    EXPECT_NEAR(r.x, x, 1e-3) << what;
    EXPECT_NEAR(r.y, y, 1e-3) << what;
    EXPECT_NEAR(r.width, w, 1e-3) << what;
    EXPECT_NEAR(r.height, h, 1e-3) << what;
}

TEST_F(UiLayoutTest, CanvasScaleFollowsWidthHeightOrTheirLogBlend)
{
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1280, 720}, 0.5f, 1.0f},  // the reference itself
        {{2560, 1440}, 0.0f, 2.0f}, // twice as large either way
        {{2560, 1440}, 1.0f, 2.0f},
        {{2560, 720}, 0.0f, 2.0f},  // wider only: width match scales, height match does not
        {{2560, 720}, 1.0f, 1.0f},
        {{2560, 360}, 0.5f, 1.0f},  // doubled and halved cancel out in a half blend
        {{640, 720}, 0.5f, std::sqrt(0.5f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ComputeScale(Canvas::ScaleMode::ScaleWithScreenSize, {1280, 720}, c.match, 1.0f, c.screen),
                    c.scale, 1e-4)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    EXPECT_EQ(Canvas::ComputeScale(Canvas::ScaleMode::ConstantPixelSize, {1280, 720}, 0.5f, 1.5f, {300, 200}), 1.5f);
}

TEST_F(UiLayoutTest, AnchorsPivotAndSizePlaceTheRectangleOnAScaledScreen)
{
    // A 2560 x 1440 screen for a 1280 x 720 reference: one canvas unit is two pixels.
    Screen::width = 2560;
    Screen::height = 1440;
    SceneObject* canvasObject = uitest::MakeCanvas();
    Canvas* canvas = canvasObject->GetComponent<Canvas>();
    canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    ASSERT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);

    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect units; // in the canvas's 1280 x 720 units
    } cases[] = {
        {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"bottom-left pivot, offset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"top-right corner, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 30}, {1235, 685, 40, 30}},
        {"stretched with 10-unit margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}},
        {"stretched across the top, 60 tall", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 660, 1280, 60}},
        {"left half, pivot moved", {0, 0}, {0.5f, 1}, {0, 0.5f}, {30, 0}, {0, 0}, {30, 0, 640, 720}},
    };
    for (const Case& c : cases) {
        SceneObject* o = Make(c.what, canvasObject);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.size;
        ExpectRect(rt->canvasRect(), c.units.x, c.units.y, c.units.width, c.units.height, c.what);
        ExpectRect(rt->screenRect(), c.units.x * 2, c.units.y * 2, c.units.width * 2, c.units.height * 2, c.what);
        ExpectRect(rt->rect(), -c.pivot.x * c.units.width, -c.pivot.y * c.units.height, c.units.width, c.units.height, c.what);
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.units.x * 2, 1e-3) << c.what;
        EXPECT_NEAR(corners[2].y, (c.units.y + c.units.height) * 2, 1e-3) << c.what;
    }
}

TEST_F(UiLayoutTest, ChildrenNestInTheirParentsRectangleAndObjectsWithoutOnePassItThrough)
{
    SceneObject* canvas = uitest::MakeCanvas();
    SceneObject* panel = uitest::MakeRect("Panel", canvas, 100, 100, 400, 200);
    SceneObject* group = Make("Plain", panel); // no RectTransform of its own
    SceneObject* inner = Make("Inner", group);
    auto* rt = inner->AddComponent<RectTransform>();
    rt->anchorMin = {0.5f, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0, 0};
    rt->sizeDelta = {-10, -10};
    auto* image = inner->AddComponent<Image>();
    ExpectRect(rt->screenRect(), 300, 100, 190, 190, "inner");

    // The drawn tree agrees with the on-demand rectangle.
    std::vector<UiElement> elements;
    UiTree::Collect(elements);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].graphic, image);
    ExpectRect(elements[0].screenRect, 300, 100, 190, 190, "drawn");
}

} // namespace
