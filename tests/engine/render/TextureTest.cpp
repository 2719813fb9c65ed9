// Textures as engine objects: whoever only shows a texture holds a Ref that reads as none once
// its owner destroys it, and the frame after draws on without it. Block writes reach the GPU.

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

class TextureTest : public enginetest::RenderTest {
protected:
    // A main camera before a quad whose material (of `shader`) shows `texture` as `property`,
    // and a second camera that draws a green quad into `target` (when given).
    Material* ShowOnAQuad(const char* shader, const char* property, Texture* texture, RenderTexture* target)
    {
        screen_ = std::make_unique<Material>(Shader::Find(shader));
        screen_->SetTexture(property, texture);
        green_ = std::make_unique<Material>(Shader::Find("Unlit"));
        green_->SetColor("_Color", Color::green);
        MakeCamera({0, 0, -2}, Color::blue);
        MakeShape("Screen", "Quad", {0, 0, 0}, screen_.get(), {2, 2, 1});
        if (target) {
            side_ = MakeCamera({100, 0, -2});
            side_->sceneObject()->tag = "Untagged";
            side_->depth = -5; // first, so that once it draws to the screen the main camera covers it
            side_->targetTexture = target;
            MakeShape("Seen", "Quad", {100, 0, 0}, green_.get(), {4, 4, 1});
        }
        return screen_.get();
    }

    std::unique_ptr<Material> screen_, green_;
    Camera* side_ = nullptr;
};

TEST_F(TextureTest, DestroyingARenderTextureLeavesEveryHolderReadingNoneAndTheNextFrameDraws)
{
    // A portal: its surface shows the second camera's picture, and shows black without one.
    auto target = std::make_unique<RenderTexture>(64, 64);
    Material* shown = ShowOnAQuad("Portal", "_Texture", target.get(), target.get());
    SceneObject* ui = Make("Feed");
    ui->AddComponent<RectTransform>();
    auto* raw = ui->AddComponent<RawImage>();
    raw->texture = "checker"; // what the data names, under the feed set from code
    raw->SetTexture(target.get());
    EXPECT_EQ(raw->GetTexture(), target.get());
    Shader::SetGlobalTexture("_FeedTexture", target.get());
    Step();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::green)); // the quad shows the picture

    Log::ClearRecord();
    target.reset(); // what a portal, a camera feed or a screen lock does when it goes
    EXPECT_EQ(side_->targetTexture, nullptr);
    EXPECT_EQ(shown->GetTexture("_Texture"), nullptr);
    EXPECT_EQ(raw->GetTexture(), TextureLibrary::Get("checker")); // the named image shows again
    EXPECT_EQ(Shader::GetGlobalTexture("_FeedTexture"), nullptr);

    Step(); // the whole frame: cameras, UI and the present
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Log::ErrorCount(), 0);
    EXPECT_EQ(side_->pixelWidth(), Screen::width); // it draws to the screen now
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::black)); // the property's declared default
    Shader::ClearGlobals();
}

TEST_F(TextureTest, ImagesAndTilingBuiltInsAreMipmapped)
{
    for (const char* name : {"noise", "checker", "grid", "generated/textures/ui_vignette.png"}) {
        Texture2D* t = TextureLibrary::Get(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->filterMode, FilterMode::Trilinear) << name;
    }
}

TEST_F(TextureTest, TheLibraryOwnsWhatItLoadsAndItsResetLeavesUsersReadingNone)
{
    const std::vector<std::string> names = ProcessState::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "TextureLibrary"), names.end());

    Texture2D* noise = TextureLibrary::Get("noise");
    ASSERT_NE(noise, nullptr);
    const Ref<Texture2D> held(noise);
    Material* shown = ShowOnAQuad("Unlit", "_MainTex", noise, nullptr);
    Step();

    TextureLibrary::Clear();
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(shown->GetTexture("_MainTex"), nullptr);
    EXPECT_NE(Texture2D::whiteTexture()->GetNativeTexture(), 0u); // the shared defaults live on
    EXPECT_NE(TextureLibrary::Get("noise"), nullptr);               // made afresh on the next ask

    Log::ClearRecord();
    Step();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Log::ErrorCount(), 0);
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::white));
}

// The GL copy of a texture, bottom row first.
std::vector<Color32> GpuPixels(Texture2D& t)
{
    std::vector<Color32> out(static_cast<size_t>(t.width()) * t.height());
    glBindTexture(GL_TEXTURE_2D, t.GetNativeTexture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST_F(TextureTest, BlocksWrittenAfterAnUploadReachTheGpuCopy)
{
    Texture2D t(8, 4);
    t.GetNativeTexture(); // stored on the GPU, all clear
    const std::vector<Color32> red(3 * 2, Color32{255, 0, 0, 255});
    t.SetPixels32(4, 1, 3, 2, red.data());
    EXPECT_EQ(t.GetPixel(5, 2), Color::red);
    EXPECT_EQ(GpuPixels(t), t.GetPixels32());

    const std::vector<Color32> blue(2 * 2, Color32{0, 0, 255, 255});
    t.SetPixels32(0, 0, 2, 2, blue.data());
    t.SetPixels32(6, 2, 2, 2, blue.data()); // two blocks before one upload
    EXPECT_EQ(GpuPixels(t), t.GetPixels32());

    Log::ClearRecord();
    const std::vector<Color32> before = t.GetPixels32();
    t.SetPixels32(7, 3, 2, 2, blue.data()); // reaches past the corner: refused whole
    EXPECT_EQ(Log::ErrorCount(), 1);
    EXPECT_EQ(t.GetPixels32(), before);

    // After a resize the GPU storage is made again, whole.
    t.Reinitialize(16, 4);
    t.SetPixels32(10, 0, 2, 2, blue.data());
    EXPECT_EQ(GpuPixels(t), t.GetPixels32());
}

} // namespace
