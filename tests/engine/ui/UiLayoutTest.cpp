// Rectangles under anchors, pivots and canvas scaling, in canvas units and screen pixels.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Screen.h"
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

TEST_F(UiLayoutTest, CanvasScaleForEachModeOrientationAndBadSetting)
{
    using Mode = Canvas::ScreenMatchMode;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vector2 screen;
        Mode mode;
        bool followsOrientation;
        float scale;
        float match = 0.5f;
        Vector2 reference{1280, 720};
    } cases[] = {
        // The whole reference stays on screen, turned to the screen's orientation.
        {"the reference itself", {1280, 720}, Mode::Expand, true, 1.0f},
        {"full HD", {1920, 1080}, Mode::Expand, true, 1.5f},
        {"small landscape", {640, 360}, Mode::Expand, true, 0.5f},
        {"small portrait reads 720 x 1280", {360, 640}, Mode::Expand, true, 0.5f},
        {"portrait", {720, 1280}, Mode::Expand, true, 1.0f},
        {"tall phone: the short side decides", {1080, 2340}, Mode::Expand, true, 1.5f},
        {"ultra-wide: the height decides", {2560, 1080}, Mode::Expand, true, 1.5f},
        {"4:3: the width decides", {1024, 768}, Mode::Expand, true, 0.8f},
        {"a square screen is not turned", {720, 720}, Mode::Expand, true, 0.5625f},
        {"portrait without turning: tiny", {360, 640}, Mode::Expand, false, 0.28125f},
        {"a square reference is never turned", {360, 640}, Mode::Expand, true, 0.5f, 0.5f, {720, 720}},
        // The reference covers the screen.
        {"shrink, ultra-wide", {2560, 1080}, Mode::Shrink, true, 2.0f},
        {"shrink, tall phone", {1080, 2340}, Mode::Shrink, true, 1.828125f},
        // Width, height or their blend in log space.
        {"width match, wider only", {2560, 720}, Mode::MatchWidthOrHeight, false, 2.0f, 0.0f},
        {"height match, wider only", {2560, 720}, Mode::MatchWidthOrHeight, false, 1.0f, 1.0f},
        {"doubled and halved cancel out", {2560, 360}, Mode::MatchWidthOrHeight, false, 1.0f},
        {"half blend", {640, 720}, Mode::MatchWidthOrHeight, false, std::sqrt(0.5f)},
        {"width match on a turned reference", {360, 640}, Mode::MatchWidthOrHeight, true, 0.5f, 0.0f},
        {"a match of NaN follows the width", {2560, 720}, Mode::MatchWidthOrHeight, false, 2.0f, kNaN},
        // Settings a file got wrong give scale 1, never zero, infinity or NaN.
        {"zero reference", {1280, 720}, Mode::Expand, true, 1.0f, 0.5f, {0, 720}},
        {"NaN reference", {1920, 1080}, Mode::Expand, true, 1.0f, 0.5f, {kNaN, 720}},
        {"negative reference", {1920, 1080}, Mode::Shrink, true, 1.0f, 0.5f, {-1280, -720}},
        {"a reference too small to scale", {1920, 1080}, Mode::Expand, true, 1.0f, 0.5f, {1e-40f, 1e-40f}},
    };
    SceneObject* o = uitest::MakeCanvas();
    Canvas* canvas = o->GetComponent<Canvas>();
    canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    for (const Case& c : cases) {
        canvas->screenMatchMode = c.mode;
        canvas->referenceFollowsOrientation = c.followsOrientation;
        canvas->matchWidthOrHeight = c.match;
        canvas->referenceResolution = c.reference;
        EXPECT_NEAR(canvas->ScaleFor(c.screen), c.scale, 1e-4) << c.what;
    }

    canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 1.5f;
    EXPECT_EQ(canvas->ScaleFor({300, 200}), 1.5f);
    for (float bad : {0.0f, -2.0f, kNaN, std::numeric_limits<float>::infinity()}) {
        canvas->constantScaleFactor = bad;
        EXPECT_EQ(canvas->ScaleFor({300, 200}), 1.0f) << bad;
    }
}

// What a layout may count on: the canvas always holds the reference's short side both ways, and
// its long side along the screen's long side, so nothing placed within that is cut off; and
// it holds no more than that, so nothing is smaller than it must be.
TEST_F(UiLayoutTest, AnExpandingCanvasHoldsTheTurnedReferenceOnEveryScreen)
{
    SceneObject* o = uitest::MakeCanvas();
    Canvas* canvas = o->GetComponent<Canvas>();
    canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
    canvas->referenceResolution = {1280, 720};
    for (int w : {360, 480, 640, 720, 1000, 1280, 1920, 2560, 3840})
        for (int h : {360, 640, 720, 1080, 1280, 1600, 2340}) {
            Screen::width = w;
            Screen::height = h;
            const Rect units = canvas->pixelRectInUnits();
            const float shortSide = std::min(units.width, units.height), longSide = std::max(units.width, units.height);
            EXPECT_GE(shortSide, 720.0f - 1e-2f) << w << "x" << h;
            if (w != h) EXPECT_GE(longSide, 1280.0f - 1e-2f) << w << "x" << h;
            EXPECT_EQ(units.width >= units.height, w >= h) << w << "x" << h;
            // And no more than it must: one side fits the turned reference exactly.
            EXPECT_TRUE(std::abs(shortSide - 720.0f) < 1e-2f || std::abs(longSide - 1280.0f) < 1e-2f) << w << "x" << h;
        }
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
