// World-space text: the layout into the mesh (anchors, lines, alignment, the length cap), when
// it is built again, the side it faces, its material and atlas, and a missing font.

#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/TextMesh.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

class TextMeshTest : public enginetest::RenderTest {
protected:
    void TearDown() override
    {
        FontAtlas::OverrideFontPath(FontStyle::Normal, "");
        RenderTest::TearDown();
    }
    TextMesh* MakeText(const std::string& s, Vector3 position = Vector3::zero, float size = 0.1f)
    {
        SceneObject* o = Make("Text " + s.substr(0, 8));
        o->transform().SetPosition(position);
        auto* t = o->AddComponent<TextMesh>();
        t->text = s;
        t->characterSize = size;
        return t;
    }
    // The four corners of quad `i`, as the mesh holds them.
    static Bounds QuadBounds(const TextMesh& t, int i)
    {
        Bounds b(t.mesh()->vertices[static_cast<size_t>(i) * 4], Vector3::zero);
        for (int k = 1; k < 4; ++k) b.Encapsulate(t.mesh()->vertices[static_cast<size_t>(i) * 4 + k]);
        return b;
    }
};

TEST_F(TextMeshTest, EachDrawnCharacterIsOneQuadAndAnObjectWithOnlyATextMeshGetsWhatDrawsIt)
{
    TextMesh* t = MakeText("12 3\n 4");
    Step();
    EXPECT_EQ(t->quadCount(), 4); // spaces and the line break take no quad
    EXPECT_EQ(t->mesh()->vertices.size(), 16u);
    EXPECT_EQ(t->mesh()->GetTriangles(0).size(), 24u);
    auto* filter = t->GetComponent<MeshFilter>();
    auto* renderer = t->GetComponent<MeshRenderer>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(filter->sharedMesh(), t->mesh());
    EXPECT_EQ(renderer->sharedMaterial()->shader(), Shader::Find("Text"));
}

TEST_F(TextMeshTest, TheAnchorPutsThatPointOfTheTextOnTheOriginAndCharacterSizeScalesIt)
{
    // The ink of digits sits inside the text's box: from the baseline to the capital height.
    const float em = 0.1f, eps = 0.01f * em;
    struct Case {
        TextAnchor anchor;
        int column, row; // -1 the text lies left of / below the origin, 0 centred, +1 right / above
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 1, -1},  {TextAnchor::UpperCenter, 0, -1},  {TextAnchor::UpperRight, -1, -1},
        {TextAnchor::MiddleLeft, 1, 0},  {TextAnchor::MiddleCenter, 0, 0},  {TextAnchor::MiddleRight, -1, 0},
        {TextAnchor::LowerLeft, 1, 1},   {TextAnchor::LowerCenter, 0, 1},   {TextAnchor::LowerRight, -1, 1},
    };
    TextMesh* t = MakeText("5809", Vector3::zero, em);
    for (const Case& c : cases) {
        t->anchor = c.anchor;
        ASSERT_TRUE(t->Rebuild());
        const Bounds b = t->mesh()->bounds;
        const auto name = static_cast<int>(c.anchor);
        if (c.column > 0) EXPECT_GE(b.min().x, -eps) << name;
        if (c.column < 0) EXPECT_LE(b.max().x, eps) << name;
        if (c.column == 0) EXPECT_NEAR(b.center.x, 0.0f, eps) << name;
        if (c.row < 0) EXPECT_LE(b.max().y, eps) << name;
        if (c.row > 0) EXPECT_GE(b.min().y, -eps) << name;
        if (c.row == 0) EXPECT_NEAR(b.center.y, 0.0f, 0.05f * em) << name;
        EXPECT_FLOAT_EQ(b.min().z, 0.0f);
        EXPECT_FLOAT_EQ(b.max().z, 0.0f);
    }
    // Digits are about 0.73 em tall in these fonts, and the size is metres per em.
    t->anchor = TextAnchor::MiddleCenter;
    t->Rebuild();
    const float height = t->mesh()->bounds.extents.y * 2.0f;
    EXPECT_NEAR(height, 0.73f * em, 0.05f * em);
    t->characterSize = 2.0f * em;
    t->Rebuild();
    EXPECT_NEAR(t->mesh()->bounds.extents.y * 2.0f, 2.0f * height, 0.01f * em);
}

TEST_F(TextMeshTest, LinesStackDownwardAndAlignAgainstEachOther)
{
    TextMesh* t = MakeText("1\n111");
    struct Case {
        TextAlignment alignment;
        float share; // where along the longer line the short one sits: 0 left, 0.5 centre, 1 right
    };
    for (const Case c : {Case{TextAlignment::Left, 0.0f}, Case{TextAlignment::Center, 0.5f}, Case{TextAlignment::Right, 1.0f}}) {
        t->alignment = c.alignment;
        ASSERT_TRUE(t->Rebuild());
        ASSERT_EQ(t->quadCount(), 4);
        const Bounds first = QuadBounds(*t, 0), second = QuadBounds(*t, 1), last = QuadBounds(*t, 3);
        EXPECT_GT(first.min().y, second.max().y) << "the second line is below the first";
        // The short line's one glyph against the long line's span, both measured on the same glyph.
        const float lineStart = second.min().x, lineEnd = last.max().x;
        const float glyphWidth = first.max().x - first.min().x;
        const float expected = lineStart + (lineEnd - lineStart - glyphWidth) * c.share;
        EXPECT_NEAR(first.min().x, expected, 0.02f * t->characterSize) << static_cast<int>(c.alignment);
    }
}

TEST_F(TextMeshTest, TheMeshIsBuiltAgainOnlyWhenTheTextOrItsLookChanges)
{
    TextMesh* t = MakeText("0000");
    Step();
    const int built = t->buildCount();
    Step(3);
    t->SetText("0000");
    Step();
    EXPECT_EQ(t->buildCount(), built);
    t->SetText("12");
    EXPECT_EQ(t->text, "12");
    Step();
    EXPECT_EQ(t->buildCount(), built + 1);
    EXPECT_EQ(t->quadCount(), 2);
    t->fontStyle = FontStyle::Bold;
    Step();
    EXPECT_EQ(t->buildCount(), built + 2);
}

TEST_F(TextMeshTest, AGrowingAtlasBuildsEveryTextOnItAgainWithTheGlyphsNewUvs)
{
    TextMesh* a = MakeText("W");
    a->pixelSize = 96;
    Step();
    FontAtlas* atlas = FontAtlas::Get(FontStyle::Normal, 96);
    ASSERT_NE(atlas, nullptr);
    const Vector2 before = a->mesh()->uv[2];
    auto uvMatchesAtlas = [&] {
        const Rect uv = atlas->GetGlyph('W')->uv;
        return a->mesh()->uv[0] == Vector2(uv.xMin(), uv.yMin()) && a->mesh()->uv[2] == Vector2(uv.xMax(), uv.yMax());
    };
    EXPECT_TRUE(uvMatchesAtlas());

    // Another text's new glyphs grow the atlas in the middle of the frame: the first text is
    // made again at once, not a frame later with the old uvs.
    std::string alphabet;
    for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
    for (char c = 'a'; c <= 'z'; ++c) alphabet += c;
    TextMesh* b = MakeText(alphabet);
    b->pixelSize = 96;
    const int bakes = atlas->bakeCount();
    const int built = a->buildCount();
    b->Rebuild();
    ASSERT_GT(atlas->bakeCount(), bakes);
    EXPECT_EQ(a->buildCount(), built + 1);
    EXPECT_NE(a->mesh()->uv[2], before);
    EXPECT_TRUE(uvMatchesAtlas());

    // Growth from anywhere else (a screen label on the same atlas) is seen at the next frame.
    const int bakes2 = atlas->bakeCount();
    for (uint32_t cp = 0xC0; atlas->bakeCount() == bakes2 && cp < 0x250; ++cp) atlas->GetGlyph(cp);
    ASSERT_GT(atlas->bakeCount(), bakes2);
    EXPECT_FALSE(uvMatchesAtlas());
    Step();
    EXPECT_TRUE(uvMatchesAtlas());
    EXPECT_EQ(a->GetComponent<MeshRenderer>()->sharedMaterial()->GetTexture("_MainTex"), atlas->texture());
}

TEST_F(TextMeshTest, QuadsFaceMinusZ)
{
    TextMesh* t = MakeText("Ab7");
    Step();
    const Mesh& m = *t->mesh();
    const std::vector<uint32_t> tris = m.GetTriangles(0);
    ASSERT_EQ(tris.size(), 18u);
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vector3 a = m.vertices[tris[i]], b = m.vertices[tris[i + 1]], c = m.vertices[tris[i + 2]];
        // The engine's front face: the corners' cross product along the normal.
        EXPECT_LT(Vector3::Cross(b - a, c - a).z, 0.0f) << "triangle " << i / 3;
    }
    for (const Vector3& n : m.normals) EXPECT_EQ(n, Vector3::back);
}

// An "L" read from the -z side: the stem on the left from top to bottom and the foot along the
// bottom to the right. Mirrored, upside down or turned, some quarter of it is wrong.
TEST_F(TextMeshTest, SeenFromTheFrontTheTextReadsUprightAndUnmirroredAndFromBehindNotAtAll)
{
    MakeCamera({0, 0, -1});
    TextMesh* t = MakeText("L", Vector3::zero, 0.8f);
    Step();
    Draw();
    const Bounds b = t->mesh()->bounds;
    auto at = [&](float fx, float fy) { // fractions of the glyph's box, from its bottom left
        const Vector3 p = Camera::main()->WorldToViewportPoint(
            {b.min().x + fx * (b.max().x - b.min().x), b.min().y + fy * (b.max().y - b.min().y), 0});
        return ScreenPixel(p.x, p.y);
    };
    EXPECT_TRUE(enginetest::Near(at(0.1f, 0.9f), Color::white, 0.1f)) << "top of the stem";
    EXPECT_TRUE(enginetest::Near(at(0.1f, 0.1f), Color::white, 0.1f)) << "bottom of the stem";
    EXPECT_TRUE(enginetest::Near(at(0.9f, 0.05f), Color::white, 0.1f)) << "end of the foot";
    EXPECT_TRUE(enginetest::Near(at(0.9f, 0.9f), Color::black, 0.1f)) << "open upper right";

    // Fog reaches text as it reaches every other surface.
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogColor = Color{0.2f, 0.3f, 0.9f, 1};
    RenderSettings::fogStartDistance = 0.1f;
    RenderSettings::fogEndDistance = 0.5f;
    Draw();
    EXPECT_TRUE(enginetest::Near(at(0.1f, 0.5f), RenderSettings::fogColor, 0.05f));
    RenderSettings::fog = false;

    Camera::main()->transform().SetPositionAndRotation({0, 0, 1}, Quaternion::Euler(0, 180, 0));
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::black));
    EXPECT_TRUE(enginetest::Near(at(0.1f, 0.5f), Color::black)) << "the back of the stem";
}

TEST_F(TextMeshTest, TextsSharingAMaterialEachGetTheirOwnCopyWithTheAtlas)
{
    Material shared(Shader::Find("Text"));
    shared.SetColor("_BaseColor", Color::red);
    TextMesh* a = MakeText("1");
    TextMesh* b = MakeText("2");
    b->pixelSize = 32;
    for (TextMesh* t : {a, b}) t->sceneObject()->AddComponent<MeshFilter>();
    for (TextMesh* t : {a, b}) t->sceneObject()->AddComponent<MeshRenderer>()->SetSharedMaterial(&shared);
    Step();
    Material* ma = a->GetComponent<MeshRenderer>()->sharedMaterial();
    Material* mb = b->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_NE(ma, &shared);
    EXPECT_NE(mb, &shared);
    EXPECT_NE(ma, mb);
    EXPECT_EQ(ma->GetTexture("_MainTex"), FontAtlas::Get(FontStyle::Normal, 64)->texture());
    EXPECT_EQ(mb->GetTexture("_MainTex"), FontAtlas::Get(FontStyle::Normal, 32)->texture());
    EXPECT_NE(shared.GetTexture("_MainTex"), ma->GetTexture("_MainTex")); // the template is left alone
    EXPECT_NE(shared.GetTexture("_MainTex"), mb->GetTexture("_MainTex"));
    EXPECT_EQ(ma->GetColor("_BaseColor"), Color::red); // the copy keeps the template's colour
}

TEST_F(TextMeshTest, TextBeyondTheCapIsCutOffWithOneWarning)
{
    Log::ClearRecord();
    std::string accented;
    for (int i = 0; i < 1100; ++i) accented += "\xC3\xA9"; // two bytes each
    TextMesh* t = MakeText(accented);
    Step();
    EXPECT_EQ(t->quadCount(), static_cast<int>(TextMesh::kMaxCharacters)); // cut between characters
    EXPECT_EQ(t->mesh()->vertices.size(), 4 * TextMesh::kMaxCharacters);
    t->SetText(std::string(3000, 'x'));
    Step();
    EXPECT_EQ(t->quadCount(), static_cast<int>(TextMesh::kMaxCharacters));
    EXPECT_EQ(Log::CountContaining("TextMesh: field \"text\": longer than 1024 characters"), 1);
}

TEST_F(TextMeshTest, WithoutAFontNothingIsDrawnAndThatIsSaidOnce)
{
    FontAtlas::Clear();
    FontAtlas::OverrideFontPath(FontStyle::Normal, "/nonexistent/NoSuchFont.ttf");
    Log::ClearRecord();
    MakeCamera({0, 0, -1});
    TextMesh* t = MakeText("5809", Vector3::zero, 0.8f);
    for (int i = 0; i < 3; ++i) {
        Step();
        t->SetText(i % 2 ? "5809" : "1234");
        Draw();
    }
    EXPECT_EQ(t->quadCount(), 0);
    EXPECT_TRUE(t->mesh()->vertices.empty());
    EXPECT_EQ(Log::CountContaining("TextMesh: no font"), 1);
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::black));
}

} // namespace
