// What the renderer says it holds: each GL object's storage from the moment GL has it until
// the object lets it go, so --stats can name the game's own data inside the driver's share.

#include <functional>
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using Kind = RenderMemory::Kind;

namespace {

class RenderMemoryTest : public enginetest::RenderTest {};

// Makes an object, gives it GL storage, and returns what releases it.
struct StorageCase {
    const char* what;
    Kind kind;
    int64_t bytes;
    std::function<std::shared_ptr<void>()> make;
};

template <class T>
std::shared_ptr<void> Used(std::shared_ptr<T> object, const std::function<void(T&)>& use)
{
    use(*object);
    return object;
}

TEST_F(RenderMemoryTest, EachGlObjectCountsItsStorageUntilItLetsItGo)
{
    const StorageCase cases[] = {
        {"a texture", Kind::Textures, 8 * 4 * 4,
         [] { return Used<Texture2D>(std::make_shared<Texture2D>(8, 4), [](Texture2D& t) { t.GetNativeTexture(); }); }},
        {"a mipmapped texture", Kind::Textures, (8 * 4 + 4 * 2 + 2 * 1 + 1 * 1) * 4,
         [] {
             return Used<Texture2D>(std::make_shared<Texture2D>(8, 4), [](Texture2D& t) {
                 t.filterMode = FilterMode::Trilinear;
                 t.GetNativeTexture();
             });
         }},
        {"a cube map", Kind::Textures, 6 * 4 * 4 * 4,
         [] { return Used<Cubemap>(std::make_shared<Cubemap>(4), [](Cubemap& c) { c.GetNativeTexture(); }); }},
        {"a render target without depth", Kind::RenderTargets, 16 * 8 * 4,
         [] { return Used<RenderTexture>(std::make_shared<RenderTexture>(16, 8, 0), [](RenderTexture& r) { r.Create(); }); }},
        {"a render target with depth", Kind::RenderTargets, 16 * 8 * (4 + 4),
         [] { return Used<RenderTexture>(std::make_shared<RenderTexture>(16, 8, 24), [](RenderTexture& r) { r.Create(); }); }},
        // The resolved colour, and four samples of colour and 16-bit depth.
        {"a multisampled render target", Kind::RenderTargets, 16 * 8 * 4 + 4 * 16 * 8 * (4 + 2),
         [] { return Used<RenderTexture>(std::make_shared<RenderTexture>(16, 8, 16, 4), [](RenderTexture& r) { r.Create(); }); }},
        // Twelve floats a vertex, four bytes an index.
        {"a mesh", Kind::Buffers, 24 * 12 * 4 + 36 * 4,
         [] { return Used<Mesh>(Mesh::CreatePrimitive(PrimitiveType::Cube), [](Mesh& m) { m.Bind(); }); }},
    };
    for (const StorageCase& c : cases) {
        const int64_t bytesBefore = RenderMemory::bytes(c.kind), countBefore = RenderMemory::count(c.kind);
        std::shared_ptr<void> object = c.make();
        EXPECT_EQ(RenderMemory::bytes(c.kind) - bytesBefore, c.bytes) << c.what;
        EXPECT_EQ(RenderMemory::count(c.kind) - countBefore, 1) << c.what;
        EXPECT_GE(RenderMemory::peakTotalBytes(), RenderMemory::totalBytes()) << c.what;
        object.reset();
        EXPECT_EQ(RenderMemory::bytes(c.kind), bytesBefore) << c.what;
        EXPECT_EQ(RenderMemory::count(c.kind), countBefore) << c.what;
    }

    // Storage let go while the object lives (a render target resized, released) leaves the count too.
    RenderTexture target(16, 8, 0);
    const int64_t before = RenderMemory::bytes(Kind::RenderTargets);
    ASSERT_TRUE(target.Create());
    target.SetSize(32, 8);
    EXPECT_EQ(RenderMemory::bytes(Kind::RenderTargets), before);
    ASSERT_TRUE(target.Create());
    EXPECT_EQ(RenderMemory::bytes(Kind::RenderTargets) - before, 32 * 8 * 4);
    target.Release();
    EXPECT_EQ(RenderMemory::bytes(Kind::RenderTargets), before);

    // A texture's pixels on the CPU count from the moment it exists, drawn or not.
    const int64_t pixelsBefore = RenderMemory::bytes(Kind::TexturePixels);
    {
        Texture2D pixels(10, 10);
        EXPECT_EQ(RenderMemory::bytes(Kind::TexturePixels) - pixelsBefore, 10 * 10 * 4);
        pixels.Reinitialize(5, 2);
        EXPECT_EQ(RenderMemory::bytes(Kind::TexturePixels) - pixelsBefore, 5 * 2 * 4);
    }
    EXPECT_EQ(RenderMemory::bytes(Kind::TexturePixels), pixelsBefore);
}

TEST(RenderMemoryPeakTest, ThePeakHoldsUntilResetAndAResetKeepsWhatLivesNow)
{
    RenderMemory::ResetPeak();
    const int64_t base = RenderMemory::totalBytes();
    {
        RenderMemory::Share big(Kind::Buffers);
        big.Set(1000);
        big.Set(400);
        EXPECT_EQ(RenderMemory::peakTotalBytes(), base + 1000);
        RenderMemory::ResetPeak();
        EXPECT_EQ(RenderMemory::peakTotalBytes(), base + 400);
    }
    EXPECT_EQ(RenderMemory::totalBytes(), base);
    EXPECT_EQ(RenderMemory::peakTotalBytes(), base + 400);
}

} // namespace
