#include "engine/ui/Text.h"

#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_FIELDS(Text, Graphic, text, fontStyle, fontSize, lineSpacing, alignment, horizontalOverflow, verticalOverflow,
              maxVisibleCharacters, outlineWidth, outlineColor)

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

    if (!atlas) {
        TextLayout none;
        none.characterCount = static_cast<int>(DecodeUtf8(text).size());
        return keep(std::move(none));
    }
    TextLayoutSettings settings{alignment, AlignmentOf(alignment), wrap, vertical, lineSpacing, maxVisibleCharacters};
    TextLayout out = LayOutText(*atlas, text, r, settings);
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
