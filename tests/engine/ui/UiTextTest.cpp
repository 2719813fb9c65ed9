// Text layout (wrapping, alignment, the visible-character limit), the font atlas cache and
// the image fill geometry.

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/FontAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class UiTextTest : public enginetest::EngineTest {
protected:
    void TearDown() override
    {
        FontAtlas::OverrideFontPath(FontStyle::Normal, "");
        EngineTest::TearDown();
    }
    Text* MakeText(const std::string& s, float w, float h)
    {
        SceneObject* canvas = uitest::MakeCanvas();
        Text* t = uitest::MakeRect("Label", canvas, 0, 0, w, h)->AddComponent<Text>();
        t->text = s;
        t->fontSize = 20;
        return t;
    }
};

TEST_F(UiTextTest, WrapsAtSpacesTruncatesBelowTheBoxAndOverflowsWhenAsked)
{
    Text* t = MakeText("one two three four five six seven eight nine ten", 120, 1000);
    const TextLayout wrapped = t->Layout(Rect(0, 0, 120, 1000), 1.0f);
    EXPECT_GT(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.width, 120.0f);
    for (const auto& q : wrapped.quads) EXPECT_LE(q.rect.xMax(), 120.5f);
    // Every non-space character is drawn once, on some line.
    EXPECT_EQ(wrapped.quads.size(), 39u);

    // A box two lines high keeps two lines.
    FontAtlas* atlas = FontAtlas::Get(FontStyle::Normal, 20);
    ASSERT_NE(atlas, nullptr);
    const float twoLines = atlas->ascent() - atlas->descent() + atlas->lineHeight() + 1.0f;
    EXPECT_EQ(t->Layout(Rect(0, 0, 120, twoLines), 1.0f).lineCount, 2);

    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    const TextLayout one = t->Layout(Rect(0, 0, 120, 1000), 1.0f);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_GT(one.width, 120.0f);
    EXPECT_NEAR(t->preferredWidth(), one.width, 0.5f);

    // A word longer than the box breaks between characters; a line break always breaks.
    t->horizontalOverflow = HorizontalWrapMode::Wrap;
    t->text = "Supercalifragilistic\nok";
    const TextLayout broken = t->Layout(Rect(0, 0, 60, 1000), 1.0f);
    EXPECT_GE(broken.lineCount, 4);
    EXPECT_EQ(broken.quads.size(), 22u);
}

TEST_F(UiTextTest, MaxVisibleCharactersHidesTheRestWithoutMovingWhatIsShown)
{
    Text* t = MakeText("ab cd\nef", 400, 100);
    const TextLayout all = t->Layout(Rect(0, 0, 400, 100), 1.0f);
    ASSERT_EQ(all.quads.size(), 6u);
    EXPECT_EQ(all.characterCount, 8);
    struct Case {
        int limit;
        size_t quads;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {6, 4}, {7, 5}, {8, 6}, {99999, 6}, {-1, 6}};
    for (const Case& c : cases) {
        t->maxVisibleCharacters = c.limit;
        const TextLayout l = t->Layout(Rect(0, 0, 400, 100), 1.0f);
        ASSERT_EQ(l.quads.size(), c.quads) << "limit " << c.limit;
        for (size_t i = 0; i < l.quads.size(); ++i) EXPECT_EQ(l.quads[i].rect, all.quads[i].rect);
    }
}

TEST_F(UiTextTest, AnOutlineDrawsShiftedCopiesUnderTheGlyphsInItsColourAndTheTextsAlpha)
{
    Text* t = MakeText("Hi.", 400, 100);
    t->color = Color(1, 1, 1, 0.5f);
    const UiDrawContext context{Rect(0, 0, 400, 100), 2.0f, 1.0f};
    UiMesh plain;
    t->PopulateMesh(plain, context);
    ASSERT_EQ(plain.vertices.size(), 3u * 6u);

    t->outlineWidth = 1.5f;
    t->outlineColor = Color(0, 0, 0, 0.8f);
    UiMesh outlined;
    t->PopulateMesh(outlined, context);
    ASSERT_EQ(outlined.vertices.size(), 5u * plain.vertices.size());
    const size_t glyphs = plain.vertices.size();
    // The glyphs come last, unchanged, so they draw over their outline.
    for (size_t i = 0; i < glyphs; ++i) {
        EXPECT_EQ(outlined.vertices[4 * glyphs + i].position, plain.vertices[i].position);
        EXPECT_EQ(outlined.vertices[4 * glyphs + i].color.a, plain.vertices[i].color.a);
    }
    const float d = 1.5f * 2.0f; // canvas units at the canvas scale
    for (size_t copy = 0; copy < 4; ++copy) {
        const Vector2 shift = outlined.vertices[copy * glyphs].position - plain.vertices[0].position;
        EXPECT_FLOAT_EQ(std::abs(shift.x), d) << "copy " << copy;
        EXPECT_FLOAT_EQ(std::abs(shift.y), d) << "copy " << copy;
        const Color32 c = outlined.vertices[copy * glyphs].color;
        EXPECT_EQ(c.r, 0);
        EXPECT_EQ(c.a, Color32(Color(0, 0, 0, 0.8f * 0.5f)).a);
    }
}

TEST_F(UiTextTest, NineAnchorsPlaceTheTextInsideItsBox)
{
    Text* t = MakeText("Hi", 300, 200);
    const Rect box(100, 100, 300, 200);
    struct Case {
        TextAnchor anchor;
        int column, row; // 0 left/lower ... 2 right/upper
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 2},  {TextAnchor::UpperCenter, 1, 2}, {TextAnchor::UpperRight, 2, 2},
        {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::LowerLeft, 0, 0},  {TextAnchor::LowerCenter, 1, 0}, {TextAnchor::LowerRight, 2, 0},
    };
    for (const Case& c : cases) {
        t->alignment = c.anchor;
        const TextLayout l = t->Layout(box, 1.0f);
        ASSERT_EQ(l.quads.size(), 2u);
        const float cx = (l.quads.front().rect.xMin() + l.quads.back().rect.xMax()) * 0.5f;
        const float cy = l.quads.front().rect.center().y;
        EXPECT_EQ(static_cast<int>((cx - box.x) / (box.width / 3)), c.column) << static_cast<int>(c.anchor);
        EXPECT_EQ(static_cast<int>((cy - box.y) / (box.height / 3)), c.row) << static_cast<int>(c.anchor);
    }
}

TEST_F(UiTextTest, AtlasBakesEachGlyphOnFirstUseAndGrowsWithoutLosingAny)
{
    FontAtlas* a = FontAtlas::Get(FontStyle::Normal, 24);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FontAtlas::Get(FontStyle::Normal, 24), a);
    EXPECT_NE(FontAtlas::Get(FontStyle::Normal, 25), a);
    EXPECT_NE(FontAtlas::Get(FontStyle::Bold, 24), a);
    EXPECT_EQ(a->glyphCount(), 0u); // nothing is baked before text asks
    const Texture2D* texture = a->texture();

    Text* t = MakeText("Größe: café, naïve — déjà vu ✓", 2000, 100);
    t->fontSize = 24;
    const TextLayout l = t->Layout(Rect(0, 0, 2000, 100), 1.0f);
    EXPECT_EQ(l.characterCount, 30);
    EXPECT_EQ(l.quads.size(), 24u);  // every character but the six spaces
    EXPECT_EQ(a->glyphCount(), 21u); // the distinct characters, the space among them
    EXPECT_EQ(t->Layout(Rect(0, 0, 2000, 100), 1.0f).quads.size(), 24u);
    EXPECT_EQ(a->glyphCount(), 21u); // once each

    // Enough large glyphs to fill the first rows: the texture grows (the same object), every
    // glyph keeps its pixels, and a layout made before the growth is made again.
    FontAtlas* big = FontAtlas::Get(FontStyle::Normal, 96);
    ASSERT_NE(big, nullptr);
    const int firstHeight = big->texture()->height();
    const Glyph first = *big->GetGlyph('W');
    std::string alphabet;
    for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
    for (char c = 'a'; c <= 'z'; ++c) alphabet += c;
    Text* large = MakeText(alphabet, 4000, 200);
    large->fontSize = 96;
    const int bakesBefore = big->bakeCount();
    const TextLayout grown = large->Layout(Rect(0, 0, 4000, 200), 1.0f);
    ASSERT_EQ(grown.quads.size(), 52u);
    EXPECT_GT(big->texture()->height(), firstHeight);
    EXPECT_GT(big->bakeCount(), bakesBefore);
    const Glyph* w = big->GetGlyph('W');
    EXPECT_FLOAT_EQ(w->uv.y * big->texture()->height(), first.uv.y * firstHeight); // the same rows
    EXPECT_EQ(grown.quads['W' - 'A'].uv, w->uv);
    // The middle of the W's stroke at the left edge is ink after the growth too.
    float ink = 0.0f;
    for (int y = 0; y < static_cast<int>(w->quad.height); ++y)
        ink = std::max(ink, big->texture()->GetPixel(static_cast<int>(w->uv.x * big->texture()->width()) + 2,
                                                      static_cast<int>(w->uv.y * big->texture()->height()) + y).a);
    EXPECT_GT(ink, 0.5f);
    EXPECT_EQ(a->texture(), texture);

    // A broken UTF-8 sequence draws a replacement glyph and the text goes on.
    t->text = "a\xC3(b";
    EXPECT_EQ(t->Layout(Rect(0, 0, 2000, 100), 1.0f).characterCount, 4);
}

TEST_F(UiTextTest, MissingFontIsOneLogLineAndTextDrawsNothing)
{
    FontAtlas::OverrideFontPath(FontStyle::Normal, "/nonexistent/NoSuchFont.ttf");
    Log::ClearRecord();
    Text* t = MakeText("Nothing to see", 200, 50);
    UiMesh mesh;
    for (int i = 0; i < 3; ++i) t->PopulateMesh(mesh, UiDrawContext{Rect(0, 0, 200, 50), 1.0f, 1.0f});
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(Log::CountContaining("font \"/nonexistent/NoSuchFont.ttf\": missing or unreadable"), 1);
    EXPECT_EQ(t->preferredWidth(), 0.0f);
}

TEST_F(UiTextTest, FilledImagesCoverTheirShareOfTheRectangle)
{
    const Rect r(0, 0, 100, 100);
    const Rect uv(0, 0, 1, 1);
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount, area;
    } cases[] = {
        {M::Horizontal, 0, true, 0.3f, 3000}, {M::Horizontal, 1, true, 1.0f, 10000}, {M::Vertical, 1, true, 0.5f, 5000},
        {M::Radial360, 2, true, 0.125f, 1250}, {M::Radial360, 2, true, 0.25f, 2500}, {M::Radial360, 0, false, 0.5f, 5000},
        {M::Radial360, 1, true, 0.75f, 7500},  {M::Radial360, 3, true, 1.0f, 10000}, {M::Radial360, 2, true, 0.0f, 0},
    };
    for (const Case& c : cases) {
        UiMesh mesh;
        Image::AddFilled(mesh, r, uv, Color32(255, 255, 255, 255), c.method, c.origin, c.clockwise, c.amount);
        EXPECT_NEAR(mesh.Area(), c.area, 0.5f) << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }

    // From the top, clockwise, a quarter is the upper-right quarter, its texture coordinates too.
    UiMesh quarter;
    Image::AddFilled(quarter, r, uv, Color32(255, 255, 255, 255), M::Radial360, 2, true, 0.25f);
    for (const UiVertex& v : quarter.vertices) {
        EXPECT_GE(v.position.x, 50.0f - 1e-3f);
        EXPECT_GE(v.position.y, 50.0f - 1e-3f);
        EXPECT_NEAR(v.uv.x, v.position.x / 100.0f, 1e-4);
    }
    // Horizontal from the right keeps the right-hand part.
    UiMesh right;
    Image::AddFilled(right, r, uv, Color32(255, 255, 255, 255), M::Horizontal, 1, true, 0.25f);
    for (const UiVertex& v : right.vertices) EXPECT_GE(v.position.x, 75.0f - 1e-3f);
}

TEST_F(UiTextTest, SpritesAndRawImagesSampleTheirPartOfTheTexture)
{
    SceneObject* canvas = uitest::MakeCanvas();
    auto* image = uitest::MakeRect("Sprite", canvas, 0, 0, 10, 10)->AddComponent<Image>();
    Texture2D sheet(64, 32);
    image->SetSprite(&sheet, Rect(16, 8, 32, 16));
    auto* raw = uitest::MakeRect("Raw", canvas, 0, 0, 10, 10)->AddComponent<RawImage>();
    raw->uvRect = {0.5f, 0.25f, 0.5f, 0.5f};
    const UiDrawContext at{Rect(0, 0, 10, 10), 1.0f, 1.0f};
    for (Graphic* g : std::initializer_list<Graphic*>{image, raw}) {
        UiMesh mesh;
        g->PopulateMesh(mesh, at);
        ASSERT_EQ(mesh.vertices.size(), 6u);
        float lo = 1, hi = 0, bottom = 1, top = 0;
        for (const UiVertex& v : mesh.vertices) {
            lo = std::min(lo, v.uv.x), hi = std::max(hi, v.uv.x);
            bottom = std::min(bottom, v.uv.y), top = std::max(top, v.uv.y);
        }
        EXPECT_FLOAT_EQ(lo, g == image ? 0.25f : 0.5f) << g->name();
        EXPECT_FLOAT_EQ(hi, g == image ? 0.75f : 1.0f) << g->name();
        EXPECT_FLOAT_EQ(bottom, 0.25f) << g->name();
        EXPECT_FLOAT_EQ(top, 0.75f) << g->name();
    }
}

} // namespace
