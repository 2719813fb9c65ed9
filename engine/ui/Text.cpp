#include "engine/ui/Text.h"

#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_ENUM(FontStyle, Normal, Bold)
ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
            LowerCenter, LowerRight)
ENGINE_ENUM(HorizontalWrapMode, Wrap, Overflow)
ENGINE_ENUM(VerticalWrapMode, Truncate, Overflow)
ENGINE_FIELDS(Text, Graphic, text, fontStyle, fontSize, lineSpacing, alignment, horizontalOverflow, verticalOverflow,
              maxVisibleCharacters, outlineWidth, outlineColor)

namespace {

// UTF-8 to code points; a malformed or overlong sequence becomes one U+FFFD and decoding
// goes on with the next byte.
std::vector<uint32_t> Decode(std::string_view s)
{
    std::vector<uint32_t> out;
    out.reserve(s.size());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, least = 0x10000;
        bool ok = extra > 0 && i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (next & 0x3F);
        }
        if (ok && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

struct Line {
    size_t begin = 0, end = 0; // code point indices, end exclusive
    float width = 0.0f;
};

} // namespace

FontAtlas* Text::Atlas(float scale)
{
    const int px = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale));
    return px > 0 ? FontAtlas::Get(fontStyle, px) : nullptr;
}

TextLayout Text::Layout(const Rect& screenRect, float scale)
{
    return Compute(screenRect, scale, horizontalOverflow, verticalOverflow);
}

const TextLayout& Text::Compute(const Rect& r, float scale, HorizontalWrapMode wrap, VerticalWrapMode vertical)
{
    FontAtlas* atlas = Atlas(scale);
    lastAtlas_ = atlas;
    CacheKey key{r, scale, fontSize, maxVisibleCharacters, atlas ? atlas->bakeCount() : 0, lineSpacing,
                 fontStyle, alignment, wrap, vertical, atlas};
    if (hasCache_ && key == cacheKey_ && text == cachedText_) return cached_;
    auto keep = [&](TextLayout&& layout) -> const TextLayout& {
        cacheKey_ = key;
        cachedText_ = text;
        cached_ = std::move(layout);
        hasCache_ = true;
        return cached_;
    };

    TextLayout out;
    const std::vector<uint32_t> cps = Decode(text);
    out.characterCount = static_cast<int>(cps.size());
    if (!atlas || cps.empty()) return keep(std::move(out));
    const int bakesBefore = atlas->bakeCount();

    // Advances with kerning against the previous character of the same line.
    std::vector<float> advance(cps.size(), 0.0f);
    for (size_t i = 0; i < cps.size(); ++i) {
        const Glyph* g = cps[i] == '\n' ? nullptr : atlas->GetGlyph(cps[i]);
        advance[i] = g ? g->advance : 0.0f;
        if (i > 0 && cps[i - 1] != '\n' && cps[i] != '\n') advance[i] += atlas->Kerning(cps[i - 1], cps[i]);
    }
    auto measure = [&](size_t b, size_t e) {
        while (e > b && cps[e - 1] == ' ') --e; // trailing spaces take no room
        float w = 0.0f;
        for (size_t i = b; i < e; ++i) w += advance[i];
        return w;
    };

    // Greedy wrapping at spaces; a word wider than the box breaks between characters.
    const bool wrapping = wrap == HorizontalWrapMode::Wrap;
    const float maxWidth = r.width + 0.01f;
    std::vector<Line> lines;
    size_t begin = 0;
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            lines.push_back({begin, i, measure(begin, i)});
            begin = i + 1;
            continue;
        }
        if (!wrapping || cps[i] == ' ' || i == begin) continue;
        if (measure(begin, i + 1) <= maxWidth) continue;
        size_t space = i;
        while (space > begin && cps[space - 1] != ' ') --space;
        if (space > begin) { // break after the last space of the line
            lines.push_back({begin, space, measure(begin, space)});
            begin = space;
        } else {             // no space: break before this character
            lines.push_back({begin, i, measure(begin, i)});
            begin = i;
        }
    }

    const float lineHeight = atlas->lineHeight() * lineSpacing;
    const float glyphHeight = atlas->ascent() - atlas->descent();
    size_t shown = lines.size();
    if (vertical == VerticalWrapMode::Truncate) {
        shown = r.height + 0.01f < glyphHeight ? 0 : static_cast<size_t>(std::floor((r.height + 0.01f - glyphHeight) / lineHeight)) + 1;
        shown = std::min(shown, lines.size());
    }
    out.lineCount = static_cast<int>(shown);
    out.height = shown ? glyphHeight + lineHeight * static_cast<float>(shown - 1) : 0.0f;
    for (size_t k = 0; k < shown; ++k) out.width = std::max(out.width, lines[k].width);

    const int a = static_cast<int>(alignment);
    const int row = a / 3, column = a % 3; // row 0 upper, 1 middle, 2 lower
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + out.height * 0.5f : r.yMin() + out.height;
    for (size_t k = 0; k < shown; ++k) {
        const Line& line = lines[k];
        const float baseline = std::round(top - atlas->ascent() - lineHeight * static_cast<float>(k));
        float pen = column == 0 ? r.xMin() : column == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
        pen = std::round(pen);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = atlas->GetGlyph(cps[i]);
            if (!g) continue;
            if (i > line.begin) pen += advance[i] - g->advance; // the kerning against the previous character
            const bool visible = maxVisibleCharacters < 0 || static_cast<int>(i) < maxVisibleCharacters;
            if (g->hasBitmap && visible)
                out.quads.push_back({Rect(pen + g->quad.x, baseline + g->quad.y, g->quad.width, g->quad.height), g->uv,
                                     static_cast<int>(i)});
            pen += g->advance;
        }
    }
    // A glyph that made the atlas grow moved every other glyph: lay out once more.
    if (atlas->bakeCount() != bakesBefore) {
        hasCache_ = false;
        return Compute(r, scale, wrap, vertical);
    }
    key.bakeCount = atlas->bakeCount();
    return keep(std::move(out));
}

float Text::preferredWidth()
{
    auto* rt = rectTransform();
    const float scale = rt ? rt->scaleFactor() : 1.0f;
    return Compute(Rect(0, 0, 1e6f, 1e6f), scale, HorizontalWrapMode::Overflow, VerticalWrapMode::Overflow).width / scale;
}

float Text::preferredHeight()
{
    auto* rt = rectTransform();
    const float scale = rt ? rt->scaleFactor() : 1.0f;
    Rect r = rt ? rt->screenRect() : Rect(0, 0, 1e6f, 1e6f);
    r.height = 1e6f;
    return Compute(r, scale, horizontalOverflow, VerticalWrapMode::Overflow).height / scale;
}

void Text::PopulateMesh(UiMesh& mesh, const UiDrawContext& context)
{
    // The cached layout itself: a label that did not change costs no copy per frame.
    const TextLayout& layout = Compute(context.screenRect, context.scale, horizontalOverflow, verticalOverflow);
    if (outlineWidth > 0.0f) {
        // Four copies shifted diagonally, under the glyphs: the outline fades with the text.
        Color oc = outlineColor;
        oc.a *= color.a * tint.a * context.groupAlpha;
        const Color32 c32(oc);
        const float d = outlineWidth * context.scale;
        for (const Vector2 offset : {Vector2(-d, -d), Vector2(d, -d), Vector2(-d, d), Vector2(d, d)})
            for (const TextLayout::Quad& q : layout.quads)
                mesh.AddQuad(Rect(q.rect.x + offset.x, q.rect.y + offset.y, q.rect.width, q.rect.height), q.uv, c32);
    }
    const Color32 c = VertexColor(context.groupAlpha);
    for (const TextLayout::Quad& q : layout.quads) mesh.AddQuad(q.rect, q.uv, c);
}

Texture* Text::mainTexture() { return lastAtlas_ ? lastAtlas_->texture() : nullptr; }

} // namespace engine
