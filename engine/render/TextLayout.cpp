#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/render/FontAtlas.h"

namespace engine {

ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
            LowerCenter, LowerRight)
ENGINE_ENUM(TextAlignment, Left, Center, Right)
ENGINE_ENUM(HorizontalWrapMode, Wrap, Overflow)
ENGINE_ENUM(VerticalWrapMode, Truncate, Overflow)

std::vector<uint32_t> DecodeUtf8(std::string_view s)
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

namespace {

struct Line {
    size_t begin = 0, end = 0; // code point indices, end exclusive
    float width = 0.0f;
};

TextLayout LayOutOnce(FontAtlas& atlas, const std::vector<uint32_t>& cps, const Rect& r, const TextLayoutSettings& s)
{
    TextLayout out;
    out.characterCount = static_cast<int>(cps.size());
    if (cps.empty()) return out;

    // Advances with kerning against the previous character of the same line.
    std::vector<float> advance(cps.size(), 0.0f);
    for (size_t i = 0; i < cps.size(); ++i) {
        const Glyph* g = cps[i] == '\n' ? nullptr : atlas.GetGlyph(cps[i]);
        advance[i] = g ? g->advance : 0.0f;
        if (i > 0 && cps[i - 1] != '\n' && cps[i] != '\n') advance[i] += atlas.Kerning(cps[i - 1], cps[i]);
    }
    auto measure = [&](size_t b, size_t e) {
        while (e > b && cps[e - 1] == ' ') --e; // trailing spaces take no room
        float w = 0.0f;
        for (size_t i = b; i < e; ++i) w += advance[i];
        return w;
    };

    // Greedy wrapping at spaces; a word wider than the box breaks between characters.
    const bool wrapping = s.wrap == HorizontalWrapMode::Wrap;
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

    const float lineHeight = atlas.lineHeight() * s.lineSpacing;
    const float glyphHeight = atlas.ascent() - atlas.descent();
    size_t shown = lines.size();
    if (s.vertical == VerticalWrapMode::Truncate) {
        shown = r.height + 0.01f < glyphHeight ? 0 : static_cast<size_t>(std::floor((r.height + 0.01f - glyphHeight) / lineHeight)) + 1;
        shown = std::min(shown, lines.size());
    }
    out.lineCount = static_cast<int>(shown);
    out.height = shown ? glyphHeight + lineHeight * static_cast<float>(shown - 1) : 0.0f;
    for (size_t k = 0; k < shown; ++k) out.width = std::max(out.width, lines[k].width);

    const int a = static_cast<int>(s.anchor);
    const int row = a / 3, column = a % 3; // row 0 upper, 1 middle, 2 lower
    const float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + out.height * 0.5f : r.yMin() + out.height;
    const float left = column == 0 ? r.xMin() : column == 1 ? r.center().x - out.width * 0.5f : r.xMax() - out.width;
    const float lineShare = s.alignment == TextAlignment::Left ? 0.0f : s.alignment == TextAlignment::Center ? 0.5f : 1.0f;
    for (size_t k = 0; k < shown; ++k) {
        const Line& line = lines[k];
        // Whole pixels keep the glyphs' texels on the screen's pixels.
        const float baseline = std::round(top - atlas.ascent() - lineHeight * static_cast<float>(k));
        float pen = std::round(left + (out.width - line.width) * lineShare);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = atlas.GetGlyph(cps[i]);
            if (!g) continue;
            if (i > line.begin) pen += advance[i] - g->advance; // the kerning against the previous character
            const bool visible = s.maxVisibleCharacters < 0 || static_cast<int>(i) < s.maxVisibleCharacters;
            if (g->hasBitmap && visible)
                out.quads.push_back({Rect(pen + g->quad.x, baseline + g->quad.y, g->quad.width, g->quad.height), g->uv,
                                     static_cast<int>(i)});
            pen += g->advance;
        }
    }
    return out;
}

} // namespace

TextLayout LayOutText(FontAtlas& atlas, std::string_view text, const Rect& rect, const TextLayoutSettings& settings)
{
    const std::vector<uint32_t> cps = DecodeUtf8(text);
    // A glyph that made the atlas grow moved every glyph before it: lay out once more. Every
    // glyph is baked by then, so the second pass cannot grow it again.
    for (;;) {
        const int bakesBefore = atlas.bakeCount();
        TextLayout out = LayOutOnce(atlas, cps, rect, settings);
        if (atlas.bakeCount() == bakesBefore) return out;
    }
}

} // namespace engine
