// Real drawing through the offscreen GL context: pixels read back from the framebuffer.

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <vector>

#include "engine/data/Content.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class UiDrawTest : public enginetest::EngineTest {
protected:
    // One offscreen window for the whole run: closing it unloads the GL driver, whose
    // start-up allocations then read as leaks to the sanitizer.
    void SetUp() override
    {
        EngineTest::SetUp();
        std::string error;
        WindowOptions options;
        options.offscreen = true;
        options.width = 1280;
        options.height = 720;
        ASSERT_TRUE(Window::Open(options, &error)) << "offscreen GL window: " << error;
        Window::RefreshSize();
    }
    void TearDown() override
    {
        EngineTest::TearDown(); // frees the UI's GL objects while the context is current
        Screen::width = 1280;
        Screen::height = 720;
    }

    // Clears to black, runs one frame (the UI draws itself), and reads the frame back.
    std::vector<unsigned char> DrawFrame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Step();
        return ReadPixels();
    }
    std::vector<unsigned char> ReadPixels()
    {
        std::vector<unsigned char> px(static_cast<size_t>(Screen::width) * Screen::height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Screen::width, Screen::height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static Color32 At(const std::vector<unsigned char>& px, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * Screen::width + x) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
    static int CountNonBlack(const std::vector<unsigned char>& px, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color32 c = At(px, x, y);
                if (c.r > 40 || c.g > 40 || c.b > 40) ++n;
            }
        return n;
    }
    // Into the test scratch folder, never the folder the tests run from.
    static void WritePng(const std::string& file, const std::vector<unsigned char>& px)
    {
        // GL rows run bottom up; PNG rows top down.
        const int stride = Screen::width * 4;
        stbi_flip_vertically_on_write(1);
        ASSERT_NE(stbi_write_png(file.c_str(), Screen::width, Screen::height, 4, px.data(), stride), 0) << file;
        stbi_flip_vertically_on_write(0);
    }
};

TEST_F(UiDrawTest, ImageFillsExactlyItsRectangleWithItsColour)
{
    SceneObject* canvas = uitest::MakeCanvas();
    auto* image = uitest::MakeRect("Red", canvas, 40, 30, 50, 20)->AddComponent<Image>();
    image->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
    auto* half = uitest::MakeRect("HalfBlue", canvas, 200, 100, 40, 40)->AddComponent<Image>();
    half->color = Color{0.0f, 0.0f, 1.0f, 0.5f};

    const auto px = DrawFrame();
    EXPECT_EQ(At(px, 40, 30), Color32(255, 0, 0, 255));
    EXPECT_EQ(At(px, 89, 49), Color32(255, 0, 0, 255));
    EXPECT_EQ(At(px, 39, 30).r, 0);  // just left of it
    EXPECT_EQ(At(px, 90, 49).r, 0);  // just right of it
    EXPECT_EQ(At(px, 60, 50).r, 0);  // just above it
    const Color32 blended = At(px, 220, 120); // half blue over black
    EXPECT_NEAR(blended.b, 128, 2);
    EXPECT_EQ(blended.r, 0);
}

TEST_F(UiDrawTest, TextDrawsGlyphPixelsInsideItsRectangleOnly)
{
    SceneObject* canvas = uitest::MakeCanvas();
    auto* text = uitest::MakeRect("Label", canvas, 20, 150, 200, 40)->AddComponent<Text>();
    text->text = "Hello, world";
    text->fontSize = 28;

    const auto px = DrawFrame();
    EXPECT_GT(CountNonBlack(px, 20, 150, 220, 190), 200);
    EXPECT_EQ(CountNonBlack(px, 0, 0, 1280, 140), 0);
    EXPECT_EQ(CountNonBlack(px, 230, 140, 1280, 720), 0);
}

TEST_F(UiDrawTest, UiDemoSceneDrawsEveryWidgetAndAPictureIsWritten)
{
    ASSERT_TRUE(SceneManager::LoadBuildList(Content::root() + "/build.json"));
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneManager::BuildIndexOf("UiDemo")));
    Step(30);
    auto px = DrawFrame();
    WritePng(::testing::TempDir() + "ui_demo.png", px);

    // The calm background at a corner, the white button near the panel's left column.
    const Color32 corner = At(px, 5, 5);
    EXPECT_NEAR(corner.r, 33, 3);
    EXPECT_NEAR(corner.g, 41, 3);
    EXPECT_NEAR(corner.b, 54, 3);
    RectTransform* button = Find("Canvas/Panel/Button")->GetComponent<RectTransform>();
    const Rect b = button->screenRect();
    const Color32 face = At(px, static_cast<int>(b.x + 6), static_cast<int>(b.y + 6));
    EXPECT_GT(face.r, 220);

    // With the drop-down open, its list draws over the panel.
    std::string why;
    ASSERT_TRUE(EventSystem::QueueClick("Canvas/Panel/Dropdown", why)) << why;
    Step(2);
    px = DrawFrame();
    WritePng(::testing::TempDir() + "ui_demo_dropdown.png", px);
    SceneObject* list = Find("Canvas/Panel/Dropdown/Dropdown List");
    ASSERT_NE(list, nullptr);
    const Rect l = list->GetComponent<RectTransform>()->screenRect();
    EXPECT_GT(At(px, static_cast<int>(l.x + 2), static_cast<int>(l.y + 2)).r, 220);
}

} // namespace
