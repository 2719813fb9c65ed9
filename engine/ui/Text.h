#pragma once
// A label: UTF-8 text in a font style and size, aligned to one of nine anchors in its
// rectangle, wrapped at word boundaries or left to overflow, and optionally showing only its
// first maxVisibleCharacters characters (typewriter subtitles) without reflowing, and outlined
// so that it reads over any picture (subtitles over the world).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    std::string text;
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 24; // canvas units
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    int maxVisibleCharacters = 99999; // negative shows everything
    float outlineWidth = 0.0f;        // canvas units; 0 draws no outline
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

    // Labels let pointers through unless asked: a caption over the world must not swallow the
    // game's touches, and a button's label passes the press on to the button anyway.
    Text() { raycastTarget = false; }

    // Lays the text out in a screen rectangle at a canvas scale.
    TextLayout Layout(const Rect& screenRect, float scale);
    // Size the text wants, in canvas units: unwrapped width, and height when wrapped at the
    // present width.
    float preferredWidth();
    float preferredHeight();

    void PopulateMesh(UiMesh& mesh, const UiDrawContext& context) override;
    Texture* mainTexture() override;

private:
    FontAtlas* Atlas(float scale);
    // The cached layout, made again only when something it was made from changed.
    const TextLayout& Compute(const Rect& screenRect, float scale, HorizontalWrapMode wrap, VerticalWrapMode vertical);

    // The last layout and what it was made from: text is laid out again only when one changes.
    // The text is kept apart so that checking the key copies no string.
    struct CacheKey {
        Rect rect;
        float scale = 0.0f;
        int fontSize = 0, maxVisible = 0, bakeCount = 0;
        float lineSpacing = 0.0f;
        FontStyle style = FontStyle::Normal;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
        VerticalWrapMode vertical = VerticalWrapMode::Truncate;
        FontAtlas* atlas = nullptr;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey cacheKey_;
    std::string cachedText_;
    TextLayout cached_;
    bool hasCache_ = false;
    FontAtlas* lastAtlas_ = nullptr;
};

} // namespace engine
